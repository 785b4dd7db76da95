// ErrorStream: standard error while Frameloom renders from the command line. Everything the
// program prints there still goes out as it was written; the lines that begin with "ERROR:  "
// are counted. When standard error is a terminal it also keeps one progress line at its
// bottom, rewritten in place, which printed lines pass above.
//
// Install() puts it in place of the C library's stderr (which a program may set, in the GNU C
// library) until Uninstall(); every call is safe from any thread.
#ifndef ERROR_STREAM_H
#define ERROR_STREAM_H

#include <OS.h>
#include <String.h>
#include <SupportDefs.h>

#include <cstdio>
#include <mutex>

class ErrorStream {
public:
	// fd: where standard error goes (its own descriptor unless told).
	explicit ErrorStream(int fd = 2);
	~ErrorStream();

	status_t Install();
	// Ends the progress line, and gives stderr back.
	void Uninstall();

	int32 CountErrorLines() const;

	// The progress line: pictures done of all, the time since Start(), and the time left at
	// the pace so far. Drawn only on a terminal.
	void StartProgress(int32 all);
	void SetProgress(int32 done);

	// "3 of 12 pictures, 0:02 elapsed, 0:06 left".
	static BString ProgressText(int32 done, int32 all, bigtime_t elapsed);

private:
	static ssize_t Write(void* cookie, const char* data, size_t size);
	ssize_t WriteLocked(const char* data, size_t size);
	// With the lock held: the progress line, or its erasure.
	void DrawProgressLocked();
	void EraseProgressLocked();
	void WriteOut(const char* data, size_t size);

	mutable std::mutex mLock;
	FILE* mStream;
	FILE* mSaved;
	int mFd;
	bool mTerminal;
	// What the current line holds so far, up to the length of "ERROR:  ".
	BString mLineStart;
	bool mLineCounted;
	int32 mErrorLines;
	bool mProgressing;
	bool mProgressShown;
	int32 mAll;
	int32 mDone;
	bigtime_t mStart;
	bigtime_t mDrawn;
};

#endif
