/*
 * Gives entry_ref its value semantics: each ref owns separate heap copies of its name and
 * directory path. Both setters go through CopyString, which replaces a string only once the new
 * copy exists, and the copy constructor and assignment reuse those setters. The destructor frees
 * both strings.
 */
#include <EntryRef.h>

#include <cstdlib>
#include <cstring>

namespace {

// Replaces *slot with a copy of value (or NULL); false when the copy cannot be made.
bool CopyString(char** slot, const char* value)
{
	// Copying before freeing keeps the old string when memory runs out, and lets value point into
	// *slot itself.
	char* copy = nullptr;
	if (value != nullptr && (copy = strdup(value)) == nullptr)
		return false;
	free(*slot);
	*slot = copy;
	return true;
}

}  // namespace

entry_ref::entry_ref()
	:
	device(-1),
	directory(-1),
	name(nullptr),
	fDirectoryPath(nullptr)
{
}

entry_ref::entry_ref(dev_t device, ino_t directory, const char* name)
	:
	device(device),
	directory(directory),
	name(nullptr),
	fDirectoryPath(nullptr)
{
	set_name(name);
}

entry_ref::entry_ref(const entry_ref& other)
	:
	entry_ref(other.device, other.directory, other.name)
{
	set_directory_path(other.fDirectoryPath);
}

entry_ref& entry_ref::operator=(const entry_ref& other)
{
	if (this != &other) {
		device = other.device;
		directory = other.directory;
		set_name(other.name);
		set_directory_path(other.fDirectoryPath);
	}
	return *this;
}

entry_ref::~entry_ref()
{
	free(name);
	free(fDirectoryPath);
}

status_t entry_ref::set_name(const char* newName)
{
	return CopyString(&name, newName) ? B_OK : B_NO_MEMORY;
}

status_t entry_ref::set_directory_path(const char* path)
{
	// An empty path is refused too, since its first byte is the terminator.
	if (path != nullptr && path[0] != '/')
		return B_BAD_VALUE;
	return CopyString(&fDirectoryPath, path) ? B_OK : B_NO_MEMORY;
}

bool entry_ref::operator==(const entry_ref& other) const
{
	if (device != other.device || directory != other.directory)
		return false;
	// With a NULL on either side, the names match only if both are NULL; strcmp() must not see
	// one.
	if (name == nullptr || other.name == nullptr)
		return name == other.name;
	return strcmp(name, other.name) == 0;
}
