// The running application as the system knows it: its launch flags and its app_info, and
// BRoster, which answers for it.
//
// This platform runs one application in each process and keeps no list of the others, so the
// roster knows exactly one application: this process's be_app. Its executable is found through
// /proc/self/exe; what the executable carries (signature, flags, version, icons) is read from
// its resources with the storage kit's BAppFileInfo, opened on app_info's ref.
#ifndef ROSTER_H
#define ROSTER_H

#include <EntryRef.h>
#include <SupportDefs.h>

typedef int32 team_id;

// Launch flags, as an application's "BEOS:APP_FLAGS" resource holds them: one launch mode,
// or'ed with the others. This platform keeps them but does not enforce them.
enum {
	B_SINGLE_LAUNCH = 0x0,
	B_MULTIPLE_LAUNCH = 0x1,
	B_EXCLUSIVE_LAUNCH = 0x2,
	B_LAUNCH_MASK = 0x3,
	B_BACKGROUND_APP = 0x4,
	B_ARGV_ONLY = 0x8,
};

// The length of the signature's buffer, terminating NUL included: the storage kit's
// B_MIME_TYPE_LENGTH.
constexpr size_t kAppInfoSignatureLength = 240;

struct app_info {
	thread_id thread;  // the application's looper thread, -1 before Run()
	team_id team;      // the process
	entry_ref ref;     // the executable
	char signature[kAppInfoSignatureLength];  // as given to BApplication's constructor
};

class BRoster {
public:
	// The running application with that signature (letter case aside) or in that team: this
	// process's be_app only. B_BAD_VALUE for a NULL argument, B_ERROR when no such application
	// runs (B_BAD_TEAM_ID for another team), or the failure to find the executable.
	status_t GetAppInfo(const char* signature, app_info* info) const;
	status_t GetRunningAppInfo(team_id team, app_info* info) const;
};

extern const BRoster* be_roster;

#endif
