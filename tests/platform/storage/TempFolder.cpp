/*
 * Gives each test its own folder on disk and undoes what the test did to the process. SetUp()
 * fills fRoot, and the Make helpers build their paths from it through At(), so they work only
 * after SetUp() has succeeded. The two scope guards save the environment variable or working
 * directory in the constructor and put it back in the destructor.
 */
#include "TempFolder.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <system_error>

void TempFolder::SetUp()
{
	const std::filesystem::path parent = fPlace == Place::kBuildTree
		? std::filesystem::path(STORAGE_TEST_BUILD_FOLDER)
		: std::filesystem::temp_directory_path();
	std::string pattern = parent / "frameloom-storage-XXXXXX";
	// mkdtemp() overwrites the six X's in place, so pattern must be writable and holds the real
	// name afterwards.
	ASSERT_NE(mkdtemp(pattern.data()), nullptr);
	fRoot = std::filesystem::canonical(pattern);
}

void TempFolder::TearDown()
{
	// GoogleTest calls TearDown() even after a fatal failure in SetUp(), when there may be no
	// folder to remove.
	if (fRoot.empty())
		return;
	std::error_code error;
	// Make every folder searchable and writable again, so that a test's permission changes do
	// not leave files behind.
	for (auto it = std::filesystem::recursive_directory_iterator(fRoot, error);
		 !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
		// is_directory() follows links, so links are excluded; otherwise the permissions of a
		// folder outside fRoot could change. This runs before the increment descends into the
		// folder.
		if (it->is_directory(error) && !it->is_symlink(error))
			std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
				std::filesystem::perm_options::add, error);
	}
	std::filesystem::remove_all(fRoot, error);
	EXPECT_FALSE(error) << error.message();
}

std::string TempFolder::MakeFile(const std::string& relative, const std::string& content)
{
	std::string path = At(relative);
	std::ofstream out(path, std::ios::binary);
	out << content;
	// Closing flushes the buffer, so a write that fails only then is still seen by good().
	out.close();
	EXPECT_TRUE(out.good()) << "cannot write " << path;
	return path;
}

std::string TempFolder::MakeFolder(const std::string& relative)
{
	std::string path = At(relative);
	std::error_code error;
	std::filesystem::create_directories(path, error);
	EXPECT_FALSE(error) << path << ": " << error.message();
	return path;
}

std::string TempFolder::MakeLink(const std::string& relative, const std::string& target)
{
	std::string path = At(relative);
	std::error_code error;
	std::filesystem::create_symlink(target, path, error);
	EXPECT_FALSE(error) << path << ": " << error.message();
	return path;
}

ScopedEnvironment::ScopedEnvironment(const char* name, const char* value)
	:
	fName(name)
{
	const char* old = getenv(name);
	fHadValue = old != nullptr;
	// Copied because the setenv() below may invalidate the pointer from getenv().
	if (fHadValue)
		fOldValue = old;
	if (value != nullptr)
		setenv(name, value, 1);
	else
		unsetenv(name);
}

ScopedEnvironment::~ScopedEnvironment()
{
	if (fHadValue)
		setenv(fName.c_str(), fOldValue.c_str(), 1);
	else
		unsetenv(fName.c_str());
}

ScopedWorkingDirectory::ScopedWorkingDirectory(const std::string& path)
	:
	fOld(std::filesystem::current_path())
{
	std::filesystem::current_path(path);
}

ScopedWorkingDirectory::~ScopedWorkingDirectory()
{
	// The error_code overload keeps the destructor from throwing when the old folder is gone.
	std::error_code error;
	std::filesystem::current_path(fOld, error);
}
