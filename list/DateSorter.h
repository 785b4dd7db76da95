// DateSorter: reads the photo times of a picture list's paths (the EXIF time the picture was
// taken, else the file's modification time) on threads of its own, one per usable processor,
// while the window goes on answering, and tells the list with a message when all are read. The
// list then puts its entries in that order (DateOrder()), if it still holds the same paths.
#ifndef DATE_SORTER_H
#define DATE_SORTER_H

#include <Messenger.h>
#include <SupportDefs.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

class DateSorter {
public:
	DateSorter();
	// Stops reading (the files being read are finished) and waits for the threads.
	~DateSorter();

	DateSorter(const DateSorter&) = delete;
	DateSorter& operator=(const DateSorter&) = delete;

	// Starts reading the times of paths, then sends a message of code what to target. B_BUSY
	// while a reading runs or its result has not been taken.
	status_t Start(std::vector<std::string>&& paths, BMessenger target, uint32 what);
	// Whether a reading was started and its result not taken yet.
	bool IsBusy() const;
	// After the message: the paths read, and the places of their entries in the order of their
	// times. B_ERROR when nothing was read.
	status_t Take(std::vector<std::string>& paths, std::vector<int32>& order);

	// The places of entries in the order of their times (nanoseconds), stable; entries whose
	// time could not be read (readable false) go last, in their present order.
	static status_t DateOrder(const std::vector<int64>& times,
		const std::vector<bool>& readable, std::vector<int32>& order);

private:
	void Read();

	std::vector<std::string> mPaths;
	std::vector<int64> mTimes;
	std::vector<char> mReadable;
	BMessenger mTarget;
	uint32 mWhat;
	std::thread mThread;
	std::atomic<bool> mStop;
	bool mBusy;
};

#endif
