/*
 * Finds the user's home folder and puts it in place of a leading "/boot/home". The environment is
 * asked first and the password database only when HOME is unset or not absolute. The result is
 * looked up again at each call, so a changed HOME takes effect at once.
 */
#include "HomeFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

namespace BPrivate {

namespace {

constexpr std::string_view kBeHomePrefix = "/boot/home";

void StripTrailingSlashes(std::string* path)
{
	// "/home/user//" becomes "/home/user"; the size test keeps "/" from becoming empty.
	while (path->size() > 1 && path->back() == '/')
		path->pop_back();
}

status_t HomeFromPasswordDatabase(std::string* home)
{
	long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
	std::vector<char> buffer(suggested > 0 ? size_t(suggested) : 4096);
	passwd entry;
	passwd* result = nullptr;
	for (;;) {
		int error = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result);
		// ERANGE means the buffer is too small for the entry. It doubles, 4096 to 8192 and so on,
		// until it has reached 1 MiB; then the error is returned.
		if (error == ERANGE && buffer.size() < (1u << 20)) {
			buffer.resize(buffer.size() * 2);
			continue;
		}
		if (error != 0)
			return status_for_errno(error);
		break;
	}
	// getpwuid_r returns 0 with a null result when the user has no entry.
	if (result == nullptr || result->pw_dir == nullptr || result->pw_dir[0] != '/')
		return B_ENTRY_NOT_FOUND;
	*home = result->pw_dir;
	return B_OK;
}

}  // namespace

status_t home_folder(std::string* home)
{
	if (home == nullptr)
		return B_BAD_VALUE;
	try {
		const char* variable = getenv("HOME");
		if (variable != nullptr && variable[0] == '/') {
			*home = variable;
		} else if (status_t status = HomeFromPasswordDatabase(home); status != B_OK) {
			return status;
		}
		StripTrailingSlashes(home);
		return B_OK;
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
}

status_t expand_home_prefix(const char* path, std::string* expanded)
{
	if (path == nullptr || expanded == nullptr)
		return B_BAD_VALUE;
	try {
		std::string_view view(path);
		bool hasPrefix = view.starts_with(kBeHomePrefix)
			&& (view.size() == kBeHomePrefix.size() || view[kBeHomePrefix.size()] == '/');
		if (!hasPrefix) {
			expanded->assign(view);
			return B_OK;
		}
		// Built apart from the output, so expanded is unchanged when there is no home folder.
		std::string home;
		if (status_t status = home_folder(&home); status != B_OK)
			return status;
		std::string_view rest = view.substr(kBeHomePrefix.size());
		// A home of "/" must not turn "/boot/home/x" into "//x".
		if (home == "/" && !rest.empty())
			home.clear();
		*expanded = home;
		// The rest keeps its leading slash: with home "/home/user", "/boot/home/x" gives
		// "/home/user" plus "/x".
		expanded->append(rest);
		return B_OK;
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
}

}  // namespace BPrivate
