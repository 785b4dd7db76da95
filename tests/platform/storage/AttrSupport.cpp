/*
 * Finds out by doing: writes a small attribute to a probe file and reads it back, reporting the
 * first step that fails.
 */
#include "AttrSupport.h"

#include <errno.h>
#include <string.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <fstream>

std::string attr_support_problem(const std::string& folder)
{
	const std::string probe = folder + "/.attr-probe";
	std::ofstream(probe).put('x');
	std::string problem;
	char value[4] = {};
	if (setxattr(probe.c_str(), "user.probe", "yes", 3, 0) != 0) {
		problem = "extended attributes cannot be written in " + folder + ": " + strerror(errno);
	} else if (getxattr(probe.c_str(), "user.probe", value, sizeof(value)) != 3
		|| std::string(value, 3) != "yes") {
		problem = "extended attributes do not read back in " + folder;
	}
	// Reached after success and failure alike, so the probe does not stay in the folder.
	unlink(probe.c_str());
	return problem;
}
