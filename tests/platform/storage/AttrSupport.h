// Whether the file system of a folder keeps extended attributes in the user namespace, found by
// trying: tmpfs on old kernels and some overlay set-ups do not.
#ifndef ATTR_SUPPORT_H
#define ATTR_SUPPORT_H

#include <string>

// Empty when a user attribute can be written and read back in folder; otherwise why not.
std::string attr_support_problem(const std::string& folder);

#endif
