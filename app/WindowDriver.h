// WindowDriver: does in Frameloom's window, from a thread of its own, what a person does
// there, so that the command line goes through the window's own path: it drops the pictures at
// the end of the picture list one by one, in the order given, and for a render fills the
// fields, picks the format and codec from their menus, presses "Create Movie", waits until the
// movie is made and closes the window, which ends the program.
//
// The options of a render are set in FillFields(): the window's fields, and the placement and
// hold as the preview's context menu sends them.
#ifndef WINDOW_DRIVER_H
#define WINDOW_DRIVER_H

#include <Messenger.h>
#include <String.h>

#include <thread>
#include <vector>

class BStatusBar;
class BWindow;
class CommandLine;
class ErrorStream;
class WatchedDisplay;

class WindowDriver {
public:
	// For a render, format and codec are indexes in the window's menus (codec -1: the
	// format's first) and errors shows the progress; both are unused otherwise.
	WindowDriver(const CommandLine& line, const std::vector<BString>& inputs,
		WatchedDisplay* screen, int32 format, int32 codec, ErrorStream* errors);
	~WindowDriver();

	void Start();
	// Once the application has ended: stops waiting for its window, and for the thread.
	void Stop();

	// Whether the render ran to its end (whatever the movie's fate).
	bool Rendered() const { return mRendered; }

private:
	void Drive();
	// Each input dropped on the picture list, after its last entry.
	void DropInputs(BWindow* window);
	// Returns once the looper has handled everything sent to it so far.
	static void WaitFor(const BMessenger& looper);
	status_t FillFields(BWindow* window);
	status_t ChooseCodec(BWindow* window);
	void CreateMovie(BWindow* window);
	void WatchProgress(BWindow* window);

	const CommandLine& mLine;
	std::vector<BString> mInputs;
	WatchedDisplay* mScreen;
	int32 mFormat;
	int32 mCodec;
	ErrorStream* mErrors;
	BStatusBar* mStatus;
	int32 mDone;
	bool mRendered;
	std::thread mThread;
};

#endif
