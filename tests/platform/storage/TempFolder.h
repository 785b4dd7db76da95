// A fresh folder under the system's temporary folder (or the build tree), removed with everything
// in it at the end of the test; and small helpers to make files, folders and links in it.
#ifndef TEMP_FOLDER_H
#define TEMP_FOLDER_H

#include <gtest/gtest.h>

#include <string>

class TempFolder : public ::testing::Test {
protected:
	enum class Place {
		kTemporary,  // under the system's temporary folder ($TMPDIR, else /tmp)
		// Under the build tree, which is on the disk, for tests of extended attributes: the
		// temporary folder is often a tmpfs, which keeps none in the user namespace before
		// Linux 6.6.
		kBuildTree,
	};

	explicit TempFolder(Place place = Place::kTemporary) : fPlace(place) {}

	void SetUp() override;
	void TearDown() override;

	// The folder's canonical absolute path (links resolved), or a path inside it.
	const std::string& Root() const { return fRoot; }
	std::string At(const std::string& relative) const { return fRoot + "/" + relative; }

	// Each fails the test when it cannot be done.
	std::string MakeFile(const std::string& relative, const std::string& content = "");
	std::string MakeFolder(const std::string& relative);
	std::string MakeLink(const std::string& relative, const std::string& target);

private:
	Place fPlace;
	std::string fRoot;
};

// Sets an environment variable for one scope, restoring the old value (or its absence) after.
class ScopedEnvironment {
public:
	// value NULL unsets the variable.
	ScopedEnvironment(const char* name, const char* value);
	~ScopedEnvironment();
	ScopedEnvironment(const ScopedEnvironment&) = delete;
	ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
	std::string fName;
	std::string fOldValue;
	bool fHadValue;
};

// Changes the working directory for one scope.
class ScopedWorkingDirectory {
public:
	explicit ScopedWorkingDirectory(const std::string& path);
	~ScopedWorkingDirectory();
	ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
	ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

private:
	std::string fOld;
};

#endif
