// File systems a test mounts for itself, where this process may mount (root with mount rights):
// a small tmpfs that fills, a read-only view over a folder. They are mounted in a mount
// namespace private to the test process, so they go away with it.
#ifndef TEST_MOUNTS_H
#define TEST_MOUNTS_H

#include <string>

// Moves this thread into a mount namespace of its own (once; later calls give the first
// answer). Each thread keeps the namespace it had, and the threads it starts get its own: call
// this before starting any thread that should see the mounts. False when mounting is refused.
bool use_private_mounts();

// A tmpfs at path (made if missing) with mount options such as "size=256k".
class SmallTmpfs {
public:
	SmallTmpfs(const std::string& path, const char* options);
	~SmallTmpfs();
	SmallTmpfs(const SmallTmpfs&) = delete;
	SmallTmpfs& operator=(const SmallTmpfs&) = delete;

	bool Mounted() const { return fMounted; }
	bool RemountReadOnly();

private:
	std::string fPath;
	bool fMounted = false;
};

// A read-only view of a folder, put over the folder itself: every path into the folder goes
// through the view, while files already open in it stay as they were opened. Made by Mount(),
// taken away by Unmount() or at the end.
class ReadOnlyView {
public:
	explicit ReadOnlyView(const std::string& path) : fPath(path) {}
	~ReadOnlyView() { Unmount(); }
	ReadOnlyView(const ReadOnlyView&) = delete;
	ReadOnlyView& operator=(const ReadOnlyView&) = delete;

	bool Mount();
	void Unmount();

private:
	std::string fPath;
	bool fMounted = false;
};

#endif
