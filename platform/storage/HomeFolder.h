// The BeOS home folder prefix on Linux: "/boot/home" at the start of a path names the user's home
// folder, so that paths typed the BeOS way work. Internal to the storage kit.
#ifndef HOME_FOLDER_H
#define HOME_FOLDER_H

#include <SupportDefs.h>

#include <string>

namespace BPrivate {

// The user's home folder: $HOME when it is an absolute path, else the password database's entry
// for the real user. No trailing slash except for "/" itself. B_ENTRY_NOT_FOUND when neither
// gives one.
status_t home_folder(std::string* home);

// path with a leading "/boot/home" (the whole first two components, so not "/boot/homework")
// replaced by the home folder; any other path unchanged.
status_t expand_home_prefix(const char* path, std::string* expanded);

}  // namespace BPrivate

#endif
