/*
 * Reads the time of each picture on background threads, then works out an order of indexes,
 * earliest first. Start takes over the paths and launches Read, which sends the target a message
 * when done; Take then collects the paths and their order. The sorter stays busy from Start until
 * Take, even once reading has ended.
 */
#include "DateSorter.h"

#include <Message.h>
#include <OS.h>
#include <PhotoTime.h>

#include <algorithm>
#include <new>
#include <system_error>

DateSorter::DateSorter()
	: mWhat(0),
	  mStop(false),
	  mBusy(false)
{
}

DateSorter::~DateSorter()
{
	mStop = true;
	if (mThread.joinable())
		mThread.join();
}

status_t DateSorter::Start(std::vector<std::string>&& paths, BMessenger target, uint32 what)
{
	if (mBusy)
		return B_BUSY;
	if (mThread.joinable())
		mThread.join();
	try {
		mPaths = std::move(paths);
		mTimes.assign(mPaths.size(), 0);
		mReadable.assign(mPaths.size(), 0);
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	mTarget = target;
	mWhat = what;
	mStop = false;
	try {
		mThread = std::thread(&DateSorter::Read, this);
	} catch (const std::system_error&) {
		return B_NO_MORE_THREADS;
	}
	mBusy = true;
	return B_OK;
}

bool DateSorter::IsBusy() const
{
	return mBusy;
}

void DateSorter::Read()
{
	// Files are read in turn by whichever reader is free: a slow file holds up only its reader.
	std::atomic<size_t> next(0);
	auto reader = [this, &next]() {
		// The atomic counter gives each index to one reader, so no two write the same slot.
		for (size_t i = next++; i < mPaths.size() && !mStop; i = next++) {
			int64 time = 0;
			if (get_photo_time(mPaths[i].c_str(), &time) == B_OK) {
				mTimes[i] = time;
				mReadable[i] = 1;
			}
		}
	};
	// One reader per 64 paths, up to the CPU count: 1000 paths on 8 CPUs get min(8, 15) = 8. This
	// thread is one of them.
	const size_t wanted = std::min<size_t>(size_t(std::max<int32>(usable_cpu_count(), 1)),
		std::max<size_t>(mPaths.size() / 64, 1));
	std::vector<std::thread> readers;
	for (size_t i = 1; i < wanted; i++) {
		try {
			readers.emplace_back(reader);
		} catch (const std::system_error&) {
			break;
		}
	}
	reader();
	for (std::thread& thread : readers)
		thread.join();
	if (!mStop) {
		BMessage done(mWhat);
		mTarget.SendMessage(&done);
	}
}

status_t DateSorter::Take(std::vector<std::string>& paths, std::vector<int32>& order)
{
	if (!mBusy)
		return B_ERROR;
	// The message leaves before Read returns, so the thread may still be running.
	if (mThread.joinable())
		mThread.join();
	mBusy = false;
	std::vector<bool> readable(mReadable.begin(), mReadable.end());
	const status_t status = DateOrder(mTimes, readable, order);
	paths = std::move(mPaths);
	mPaths.clear();
	return status;
}

status_t DateSorter::DateOrder(const std::vector<int64>& times,
	const std::vector<bool>& readable, std::vector<int32>& order)
{
	if (times.size() != readable.size())
		return B_BAD_VALUE;
	try {
		order.resize(times.size());
		for (size_t i = 0; i < order.size(); i++)
			order[i] = int32(i);
		// Unreadable pictures go last; ties keep their list order. Times 30, unreadable, 10 give
		// 2, 0, 1.
		std::stable_sort(order.begin(), order.end(), [&](int32 a, int32 b) {
			const bool knownA = readable[size_t(a)];
			const bool knownB = readable[size_t(b)];
			if (knownA != knownB)
				return knownA;
			return knownA && times[size_t(a)] < times[size_t(b)];
		});
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	return B_OK;
}
