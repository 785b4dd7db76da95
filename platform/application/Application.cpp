#include <Application.h>

#include <malloc.h>
#include <stdio.h>
#include <strings.h>

#include <memory>
#include <new>
#include <vector>

#include "HandlerRegistry.h"
#include "LooperLock.h"

BApplication* be_app = nullptr;
BMessenger be_app_messenger;

namespace {

constexpr int kOwnMappingBytes = 256 << 10;

}  // namespace

BApplication::BApplication(const char* signature)
	:
	BLooper(signature)
{
	Init(signature);
}

BApplication::BApplication(const char* signature, status_t* error)
	:
	BLooper(signature)
{
	Init(signature);
	if (error != nullptr)
		*error = fInitStatus;
}

void BApplication::Init(const char* signature)
{
	// A program's pictures are made on worker threads and freed on the thread that used them.
	// With the C library's threshold for giving a large block a mapping of its own left to rise
	// (as it does each time such a block is freed), they come from the workers' heaps instead,
	// which then only grow over a render of thousands of pictures (2,000 photos: 60 MB more by
	// the end). Fixed from the start, every block of a picture's size has its own mapping, which
	// goes back to the system when it is freed.
	mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
	static const char kPrefix[] = "application/";
	if (signature == nullptr || strncasecmp(signature, kPrefix, sizeof(kPrefix) - 1) != 0
		|| signature[sizeof(kPrefix) - 1] == '\0') {
		fInitStatus = B_BAD_VALUE;
	} else {
		try {
			fSignature = signature;
			fInitStatus = B_OK;
		} catch (const std::bad_alloc&) {
			fInitStatus = B_NO_MEMORY;
		}
	}
	if (be_app != nullptr) {
		fInitStatus = B_NOT_ALLOWED;
		return;
	}
	be_app = this;
	be_app_messenger = BMessenger(this);
}

BApplication::~BApplication()
{
	// A second application object that never became be_app owns none of the loopers.
	if (be_app == this) {
		QuitLoopers(false);
		WaitForQuittingLoopers();
	}
	if (be_app == this) {
		be_app = nullptr;
		be_app_messenger = BMessenger();
	}
}

thread_id BApplication::Run()
{
	// The error is returned in place of a thread id, so callers must check for a negative result.
	if (fInitStatus != B_OK)
		return fInitStatus;
	if (fRunCalled)
		return B_ALREADY_RUNNING;
	fRunCalled = true;
	// Fails only when Quit() came first; the loop then ends at once.
	PostFirst(BMessage(B_READY_TO_RUN));
	RunLoopOnCallingThread();
	return find_thread(nullptr);
}

void BApplication::Quit()
{
	EndLoop();
}

bool BApplication::QuitRequested()
{
	return QuitLoopers(true);
}

bool BApplication::QuitLoopers(bool ask)
{
	// Works on a list of tokens, not pointers: a looper may be gone by its turn, and then
	// FindLooper fails and it is skipped. When asking, loopers are asked and quit one by one, so
	// those quit before a refusal stay quit.
	for (int32 token : BPrivate::HandlerRegistry::LooperTokens()) {
		BLooper* looper = nullptr;
		std::shared_ptr<BPrivate::LooperLock> lock;
		if (token == Token() || !BPrivate::HandlerRegistry::FindLooper(token, &looper, &lock))
			continue;
		// Once locked, the looper cannot go: only its own thread or a lock holder quits it.
		if (lock->Lock() != B_OK)
			continue;
		if (!looper->QuitsWithApplication()) {
			lock->Unlock();
			continue;
		}
		if (ask && !looper->QuitRequested()) {
			lock->Unlock();
			return false;
		}
		// No Unlock() follows, because Quit() is called with the lock held and the looper may no
		// longer exist afterwards.
		looper->Quit();
	}
	return true;
}

void BApplication::WaitForQuittingLoopers()
{
	// A window that quit itself (its close button) may still be in its destructor on its own
	// thread; main() returning then would tear the process down under it.
	std::vector<int32> quitting;
	for (int32 token : BPrivate::HandlerRegistry::LooperTokens()) {
		const bool quitsWithUs = BPrivate::HandlerRegistry::WithLooper(token,
			[this](BLooper* looper) {
				return looper != nullptr && looper != this && looper->QuitsWithApplication();
			});
		if (quitsWithUs) {
			try {
				quitting.push_back(token);
			} catch (const std::bad_alloc&) {
				return;
			}
		}
	}
	// The wait is bounded, so a stuck window delays the exit but cannot block it. The limit is in
	// microseconds, hence the division for the message.
	if (!BPrivate::HandlerRegistry::WaitUntilGone(quitting, kQuitWaitLimit)) {
		fprintf(stderr, "%s: a window did not finish quitting within %d seconds\n",
			fSignature.c_str(), int(kQuitWaitLimit / 1000000));
	}
}

void BApplication::ReadyToRun()
{
}

void BApplication::ArgvReceived(int32, char**)
{
}

void BApplication::RefsReceived(BMessage*)
{
}

void BApplication::AboutRequested()
{
}

void BApplication::Pulse()
{
}

void BApplication::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (message == nullptr)
		return;
	if (handler != this) {
		BLooper::DispatchMessage(message, handler);
		return;
	}
	switch (message->what) {
		case B_READY_TO_RUN:
			// The hook runs once, even if the code is posted again, and fLaunching is cleared only
			// after it returns.
			if (!fReadyToRunCalled) {
				fReadyToRunCalled = true;
				ReadyToRun();
				fLaunching = false;
			}
			break;
		case B_QUIT_REQUESTED:
			if (QuitRequested())
				Quit();
			break;
		case B_ARGV_RECEIVED: {
			int32 argc = 0;
			if (message->FindInt32("argc", &argc) != B_OK || argc < 0)
				break;
			std::vector<char*> argv;
			try {
				const char* arg;
				// Stops at the first missing string, so the hook gets the number found: an argc of
				// 3 with two strings passes 2. The pointers lead into the message, so a hook must
				// copy what it wants to keep.
				for (int32 i = 0; i < argc && message->FindString("argv", i, &arg) == B_OK; i++)
					argv.push_back(const_cast<char*>(arg));
				// Ends the array with a null pointer, as main() has it; the count passed below
				// leaves it out.
				argv.push_back(nullptr);
			} catch (const std::bad_alloc&) {
				break;
			}
			ArgvReceived(int32(argv.size() - 1), argv.data());
			break;
		}
		case B_REFS_RECEIVED:
			RefsReceived(message);
			break;
		case B_ABOUT_REQUESTED:
			AboutRequested();
			break;
		case B_PULSE:
			Pulse();
			break;
		default:
			BLooper::DispatchMessage(message, handler);
			break;
	}
}

void BApplication::MessageReceived(BMessage* message)
{
	BLooper::MessageReceived(message);
}
