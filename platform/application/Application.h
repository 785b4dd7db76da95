// BApplication: the application's looper, run on the thread that calls Run() (the main thread).
//
// Run() dispatches B_READY_TO_RUN first, which calls ReadyToRun() once, then every message in
// the order it was posted, until the loop is ended: B_QUIT_REQUESTED asks QuitRequested() and,
// when it agrees, Quit() ends Run(). Quit() does not delete the application object; it is
// usually a local object of main(), destroyed after Run() returns.
//
// be_app is the application object while it exists; be_app_messenger sends to it from any
// thread.
#ifndef APPLICATION_H
#define APPLICATION_H

#include <AppDefs.h>
#include <Looper.h>
#include <Messenger.h>

#include <atomic>
#include <string>

class BApplication : public BLooper {
public:
	// signature is a MIME type of the form "application/…"; another one (or NULL) makes
	// InitCheck() B_BAD_VALUE. Only one application object may exist at a time: a second
	// one's InitCheck() is B_NOT_ALLOWED and it does not become be_app.
	explicit BApplication(const char* signature);
	BApplication(const char* signature, status_t* error);
	// Quits every looper that quits with the application and is still there, and waits (up to
	// kQuitWaitLimit) for those that are quitting on their own threads to be gone, so that the
	// program does not end under a window still being destroyed.
	virtual ~BApplication();

	status_t InitCheck() const { return fInitStatus; }
	const char* Signature() const { return fSignature.c_str(); }

	// Runs the message loop on the calling thread, which should be the one that constructed the
	// object (it holds the lock from construction, and Run() releases it); returns that thread's id
	// when the loop ends, or a negative status when the object failed to initialise or Run() was
	// called before. A Quit() made before Run() makes Run() return at once, without ReadyToRun().
	virtual thread_id Run();
	// Ends Run() after the current dispatch (from any thread); does not delete the object.
	virtual void Quit();
	// The default asks every looper that quits with the application (the windows), oldest
	// first: each is locked and asked its QuitRequested(); one that agrees is quit, and the
	// first that refuses makes the answer false.
	virtual bool QuitRequested();

	// Hooks, called on the application's thread. ReadyToRun() comes once, before any other
	// message; ArgvReceived() for B_ARGV_RECEIVED ("argc", "argv" strings), RefsReceived() for
	// B_REFS_RECEIVED, AboutRequested() for B_ABOUT_REQUESTED, Pulse() for B_PULSE.
	virtual void ReadyToRun();
	virtual void ArgvReceived(int32 argc, char** argv);
	virtual void RefsReceived(BMessage* message);
	virtual void AboutRequested();
	virtual void Pulse();

	// True until ReadyToRun() has returned.
	bool IsLaunching() const { return fLaunching.load(); }

	// Routes the messages above to their hooks; everything else goes to BLooper.
	virtual void DispatchMessage(BMessage* message, BHandler* handler);
	virtual void MessageReceived(BMessage* message);

	static constexpr bigtime_t kQuitWaitLimit = 10000000;

private:
	void Init(const char* signature);
	void WaitForQuittingLoopers();
	// Quits the loopers that quit with the application; with ask, only those that agree, and
	// stops at the first refusal (returning false).
	bool QuitLoopers(bool ask);

	std::string fSignature;
	status_t fInitStatus = B_NO_INIT;
	bool fReadyToRunCalled = false;
	std::atomic<bool> fLaunching{true};
};

extern BApplication* be_app;
extern BMessenger be_app_messenger;

#endif
