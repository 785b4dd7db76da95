/*
 * Mounts and detaches file systems by system calls, each new mount waiting on use_private_mounts()
 * and fMounted recording whether there is one to detach.
 */
#include "TestMounts.h"

#include <filesystem>

#include <sched.h>
#include <sys/mount.h>

bool use_private_mounts()
{
	// Without MS_PRIVATE on the whole tree, mounts made here could still spread to the namespace
	// it was copied from.
	static const bool sPrivate = unshare(CLONE_NEWNS) == 0
		&& mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
	return sPrivate;
}

SmallTmpfs::SmallTmpfs(const std::string& path, const char* options)
	: fPath(path)
{
	const bool mayMount = use_private_mounts();
	std::filesystem::create_directory(fPath);
	fMounted = mayMount && mount("tmpfs", fPath.c_str(), "tmpfs", 0, options) == 0;
}

SmallTmpfs::~SmallTmpfs()
{
	if (fMounted)
		umount2(fPath.c_str(), MNT_DETACH);
}

bool SmallTmpfs::RemountReadOnly()
{
	return mount(nullptr, fPath.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

bool ReadOnlyView::Mount()
{
	if (fMounted || !use_private_mounts())
		return false;
	if (mount(fPath.c_str(), fPath.c_str(), nullptr, MS_BIND, nullptr) != 0)
		return false;
	// Set before the remount, so that Unmount() also detaches a view whose read-only step failed.
	fMounted = true;
	// A bind mount takes its read-only flag only from a remount of its own.
	return mount(nullptr, fPath.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr)
		== 0;
}

void ReadOnlyView::Unmount()
{
	if (fMounted)
		umount2(fPath.c_str(), MNT_DETACH);
	fMounted = false;
}
