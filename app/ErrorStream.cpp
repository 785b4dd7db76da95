/*
 * Puts a stdio stream in the place of stderr whose output comes back to Write(), which counts the
 * error lines and passes the bytes on to the descriptor. On a terminal the progress line is erased
 * before printed text and drawn again once that text ends its line. One mutex guards the counts
 * and the progress state; it is not recursive, so the methods ending in Locked expect it held and
 * must not take it.
 */
#include "ErrorStream.h"

#include "ErrorLine.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

const int32 kErrorStartLength = sizeof(kErrorLineStart) - 1;
// The progress line is redrawn at most this often (it is a terminal's line, not a record).
const bigtime_t kRedrawInterval = 100000;

// Fractions of a second are dropped: 65,900,000 microseconds give "1:05", and 3,661,000,000 give
// "1:01:01".
BString Duration(bigtime_t time)
{
	const int64 seconds = time / 1000000;
	char text[32];
	if (seconds >= 3600) {
		snprintf(text, sizeof(text), "%lld:%02lld:%02lld", (long long)(seconds / 3600),
			(long long)(seconds / 60 % 60), (long long)(seconds % 60));
	} else {
		snprintf(text, sizeof(text), "%lld:%02lld", (long long)(seconds / 60),
			(long long)(seconds % 60));
	}
	return BString(text);
}

}  // namespace

ErrorStream::ErrorStream(int fd)
	:
	mStream(NULL),
	mSaved(NULL),
	mFd(fd),
	mTerminal(false),
	mLineCounted(false),
	mErrorLines(0),
	mProgressing(false),
	mProgressShown(false),
	mAll(0),
	mDone(0),
	mStart(0),
	mDrawn(0)
{
}

ErrorStream::~ErrorStream()
{
	Uninstall();
}

status_t ErrorStream::Install()
{
	if (mStream != NULL)
		return B_OK;
	cookie_io_functions_t functions = {};
	functions.write = &ErrorStream::Write;
	// The stream keeps this object's address as its cookie, so the object must outlive it; the
	// destructor uninstalls for that reason.
	mStream = fopencookie(this, "w", functions);
	if (mStream == NULL)
		return B_NO_MEMORY;
	// As stderr is: every write goes out at once.
	setvbuf(mStream, NULL, _IONBF, 0);
	mTerminal = isatty(mFd) != 0;
	// Text still held by the old stream goes out ahead of anything written through the new one.
	fflush(stderr);
	mSaved = stderr;
	stderr = mStream;
	return B_OK;
}

void ErrorStream::Uninstall()
{
	if (mStream == NULL)
		return;
	// Given back before the close, so that stderr does not point at a closed stream. The lock is
	// taken only after fclose(), which may flush through Write(), and that takes the lock itself.
	stderr = mSaved;
	fclose(mStream);
	mStream = NULL;
	std::lock_guard lock(mLock);
	if (mProgressShown) {
		// The redraw interval may have held back the latest count, so it is drawn once more before
		// the newline leaves it on the terminal.
		DrawProgressLocked();
		WriteOut("\n", 1);
		mProgressShown = false;
	}
	mProgressing = false;
}

int32 ErrorStream::CountErrorLines() const
{
	std::lock_guard lock(mLock);
	return mErrorLines;
}

void ErrorStream::StartProgress(int32 all)
{
	std::lock_guard lock(mLock);
	mProgressing = true;
	mAll = all;
	mDone = 0;
	mStart = system_time();
	DrawProgressLocked();
}

void ErrorStream::SetProgress(int32 done)
{
	std::lock_guard lock(mLock);
	if (!mProgressing || done == mDone)
		return;
	mDone = done;
	if (system_time() - mDrawn >= kRedrawInterval || done == mAll)
		DrawProgressLocked();
}

BString ErrorStream::ProgressText(int32 done, int32 all, bigtime_t elapsed)
{
	BString text;
	text << done << " of " << all << (all == 1 ? " picture, " : " pictures, ");
	text << Duration(elapsed) << " elapsed";
	// With 2 of 5 done in 4 seconds, each took 2, so the 3 others give "0:06 left". With none done
	// there is no pace, and the division would be by zero.
	if (done > 0 && done <= all)
		text << ", " << Duration(elapsed / done * (all - done)) << " left";
	return text;
}

ssize_t ErrorStream::Write(void* cookie, const char* data, size_t size)
{
	ErrorStream* stream = static_cast<ErrorStream*>(cookie);
	std::lock_guard lock(stream->mLock);
	return stream->WriteLocked(data, size);
}

ssize_t ErrorStream::WriteLocked(const char* data, size_t size)
{
	// The start of a line is gathered across calls, so "ERR" and "OR:  " written apart still count
	// as one error line. After 8 characters the rest of the line is ignored until a newline resets
	// the state.
	for (size_t i = 0; i < size; i++) {
		if (data[i] == '\n') {
			mLineStart.SetTo("");
			mLineCounted = false;
		} else if (!mLineCounted && mLineStart.Length() < kErrorStartLength) {
			mLineStart.Append(data[i], 1);
			if (mLineStart == kErrorLineStart) {
				mErrorLines++;
				mLineCounted = true;
			}
		}
	}
	EraseProgressLocked();
	WriteOut(data, size);
	// Back below what was printed, once its line is complete.
	if (mProgressing && size > 0 && data[size - 1] == '\n')
		DrawProgressLocked();
	// The full size is reported whatever WriteOut() managed, so a failing descriptor does not put
	// the stream in its error state.
	return ssize_t(size);
}

void ErrorStream::DrawProgressLocked()
{
	if (!mTerminal || !mProgressing)
		return;
	mDrawn = system_time();
	BString line("\r\033[K");
	line << ProgressText(mDone, mAll, mDrawn - mStart);
	WriteOut(line.String(), size_t(line.Length()));
	mProgressShown = true;
}

void ErrorStream::EraseProgressLocked()
{
	if (!mProgressShown)
		return;
	WriteOut("\r\033[K", 4);
	mProgressShown = false;
}

void ErrorStream::WriteOut(const char* data, size_t size)
{
	// A short write continues with the remainder and an interrupted one is retried; another
	// failure drops what is left.
	while (size > 0) {
		const ssize_t written = write(mFd, data, size);
		if (written < 0 && errno == EINTR)
			continue;
		if (written <= 0)
			return;
		data += written;
		size -= size_t(written);
	}
}
