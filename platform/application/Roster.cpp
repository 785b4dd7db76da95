/*
 * Application queries are answered from be_app alone: GetAppInfo matches its signature,
 * GetRunningAppInfo the process id, and both leave the rest to Describe. Describe checks the
 * signature's length and finds the executable before it writes the thread, team and signature.
 */
#include <Roster.h>

#include <Application.h>

#include <errno.h>
#include <limits.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

const BRoster sRoster;

// The ref of the executable this process runs.
status_t GetExecutableRef(entry_ref* ref)
{
	char path[PATH_MAX];
	// readlink adds no terminator and cuts long paths silently. One byte is kept for the NUL, and
	// a result that fills all the rest is refused as possibly cut.
	const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
	if (length < 0)
		return status_for_errno(errno);
	if (size_t(length) >= sizeof(path) - 1)
		return B_NAME_TOO_LONG;
	path[length] = '\0';
	char* slash = strrchr(path, '/');
	if (slash == nullptr || slash[1] == '\0')
		return B_ENTRY_NOT_FOUND;
	// The kernel marks an executable that has been removed since the start; it has no entry.
	struct stat info;
	if (stat(path, &info) != 0)
		return status_for_errno(errno);
	const std::string leaf(slash + 1);
	// For "/app" the part before the slash is empty, so the root is named outright; "/opt/app"
	// gives "/opt".
	const std::string folder = slash == path ? "/" : std::string(path, size_t(slash - path));
	if (stat(folder.c_str(), &info) != 0)
		return status_for_errno(errno);
	// The second stat has overwritten info, so these numbers are the folder's.
	entry_ref found(info.st_dev, info.st_ino, leaf.c_str());
	if (found.name == nullptr || found.set_directory_path(folder.c_str()) != B_OK)
		return B_NO_MEMORY;
	*ref = found;
	return ref->name != nullptr ? B_OK : B_NO_MEMORY;
}

status_t Describe(const BApplication* app, app_info* info)
{
	const size_t length = strlen(app->Signature());
	if (length >= sizeof(info->signature))
		return B_NAME_TOO_LONG;
	if (status_t status = GetExecutableRef(&info->ref); status != B_OK)
		return status;
	info->thread = app->Thread();
	info->team = team_id(getpid());
	memcpy(info->signature, app->Signature(), length + 1);
	return B_OK;
}

}  // namespace

const BRoster* be_roster = &sRoster;

status_t BRoster::GetAppInfo(const char* signature, app_info* info) const
{
	if (signature == nullptr || info == nullptr)
		return B_BAD_VALUE;
	if (be_app == nullptr || strcasecmp(be_app->Signature(), signature) != 0)
		return B_ERROR;
	return Describe(be_app, info);
}

status_t BRoster::GetRunningAppInfo(team_id team, app_info* info) const
{
	if (info == nullptr)
		return B_BAD_VALUE;
	if (team != team_id(getpid()))
		return B_BAD_TEAM_ID;
	if (be_app == nullptr)
		return B_ERROR;
	return Describe(be_app, info);
}
