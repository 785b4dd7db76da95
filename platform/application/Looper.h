// BLooper: a thread with a message queue, and a lock.
//
// Life: a looper is locked by the thread that constructs it. Run() starts its thread and releases
// that lock, so Run() is called by the constructing thread (another thread's Run() leaves the
// looper locked until the constructing thread unlocks it). The thread then takes messages from the
// queue in the order they were posted, and for each one locks the looper, calls DispatchMessage()
// and unlocks. A thread that holds the lock (Lock() nests per thread) may touch the looper and its
// handlers; the looper's thread then waits and its queue fills. Quit() ends the thread and deletes
// the looper; a looper must not be deleted with delete once it runs.
//
// Messages: PostMessage() copies the message into the queue from any thread; everything that
// wakes the looper's thread is a message (the display posts input and update requests this way
// from its own thread). The queue has no fixed capacity, so input that arrives while the lock is
// held elsewhere waits instead of being lost. PostMessage() needs a looper that still exists; a
// thread that may outlive the looper (the display's) sends through a BMessenger, which fails
// cleanly once the looper is gone.
//
// Subclasses (BApplication, BWindow) override DispatchMessage() to route system messages to their
// hooks, MessageReceived() for their own commands, QuitRequested() to accept or refuse quitting,
// and Quit() and Run() to add to them; each override calls the base class.
#ifndef LOOPER_H
#define LOOPER_H

#include <Handler.h>
#include <Message.h>
#include <OS.h>

#include <condition_variable>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace BPrivate {
class LooperLock;
}

#define B_LOOPER_PORT_DEFAULT_CAPACITY 200

enum {
	B_LOW_PRIORITY = 5,
	B_NORMAL_PRIORITY = 10,
	B_DISPLAY_PRIORITY = 15,
	B_URGENT_DISPLAY_PRIORITY = 20,
	B_REAL_TIME_DISPLAY_PRIORITY = 100,
	B_URGENT_PRIORITY = 110,
	B_REAL_TIME_PRIORITY = 120,
};

class BLooper : public BHandler {
public:
	// priority and portCapacity are accepted for compatibility; threads run at the normal
	// priority and the queue grows as needed.
	explicit BLooper(const char* name = NULL, int32 priority = B_NORMAL_PRIORITY,
		int32 portCapacity = B_LOOPER_PORT_DEFAULT_CAPACITY);
	// Only through Quit() once running. Messages still queued are deleted; handlers that still
	// belong to the looper are removed, not deleted.
	virtual ~BLooper();

	// Posting, from any thread. The looper queues a copy; the caller keeps message.
	// Without a handler the target is the looper itself; with handler NULL it is the preferred
	// handler (the looper itself when there is none). replyTo names where replies go.
	// B_OK; B_BAD_VALUE for a NULL message; B_MISMATCHED_VALUES when handler belongs to another
	// looper or none; B_BAD_PORT_ID once the looper is quitting; B_NO_MEMORY.
	status_t PostMessage(uint32 command);
	status_t PostMessage(BMessage* message);
	status_t PostMessage(uint32 command, BHandler* handler, BHandler* replyTo = NULL);
	status_t PostMessage(BMessage* message, BHandler* handler, BHandler* replyTo = NULL);

	// Called on the looper's thread, with the lock held, for each message. The default sends
	// B_QUIT_REQUESTED aimed at the looper to QuitRequested() (and Quit()s when it returns true)
	// and everything else to handler->MessageReceived(). A subclass routes its system messages
	// here and passes the rest to the base class.
	virtual void DispatchMessage(BMessage* message, BHandler* handler);
	virtual void MessageReceived(BMessage* message);

	// The message being dispatched (NULL outside a dispatch). After DetachCurrentMessage() the
	// caller owns it and the looper does not delete it.
	BMessage* CurrentMessage() const { return fCurrentMessage; }
	BMessage* DetachCurrentMessage();
	// True when a message waits in the queue.
	bool IsMessageWaiting() const;

	// Handlers, with the lock held. A handler joins one looper at a time: AddHandler() of a
	// handler that belongs elsewhere does nothing. The looper is its own handler 0.
	void AddHandler(BHandler* handler);
	bool RemoveHandler(BHandler* handler);
	int32 CountHandlers() const;
	BHandler* HandlerAt(int32 index) const;
	int32 IndexOf(BHandler* handler) const;
	// The target of messages posted with a NULL handler; it must belong to this looper (else it
	// is ignored). NULL makes the looper itself the target.
	BHandler* PreferredHandler() const { return fPreferredHandler; }
	void SetPreferredHandler(BHandler* handler);

	// Starts the looper's thread and releases the constructing thread's lock. Returns the
	// thread's id, or B_ALREADY_RUNNING (or B_NO_MORE_THREADS) as a negative status.
	virtual thread_id Run();
	// Ends the thread and deletes the looper. From the looper's own thread (inside a dispatch)
	// the loop ends when the dispatch returns and the looper is deleted then, so the code after
	// Quit() may still use the object but receives no more messages. From another thread the
	// caller's lock is released and Quit() returns once the thread has ended and the looper is
	// deleted; a caller that does not hold the lock takes it first. A looper that never ran is
	// deleted at once.
	virtual void Quit();
	// Asked before quitting by B_QUIT_REQUESTED. The default agrees.
	virtual bool QuitRequested();

	// Locking. Lock() and LockWithTimeout() also fail (false, B_BAD_VALUE) for a looper that has
	// been deleted or is being deleted, and a thread waiting for the lock of a looper being
	// deleted wakes with that failure.
	bool Lock();
	status_t LockWithTimeout(bigtime_t timeout);
	void Unlock();
	// True when the calling thread holds the lock.
	bool IsLocked() const;
	thread_id LockingThread() const;
	int32 CountLocks() const;

	// The looper's thread, or -1 before Run().
	thread_id Thread() const { return fThread.load(); }
	// The looper whose thread that is, or NULL.
	static BLooper* LooperForThread(thread_id thread);

protected:
	// Whether BApplication::QuitRequested() asks this looper, and BApplication's end quits it
	// (windows do this in their constructor); off by default.
	void SetQuitsWithApplication(bool quits) { fQuitsWithApplication.store(quits); }
	bool QuitsWithApplication() const { return fQuitsWithApplication.load(); }

private:
	friend class BApplication;
	friend class BMessenger;

	enum {
		kPreferredTarget = -1,
	};

	struct QueuedMessage {
		std::unique_ptr<BMessage> message;
		// A handler's token, or kPreferredTarget.
		int32 target;
	};

	enum class LoopEnd { kRunning, kEnd, kQuitByLooper, kQuitByOther };

	// For BApplication: runs the message loop on the calling thread until it is ended; ends the
	// loop after the current dispatch without deleting the looper; queues a copy of message in
	// front of everything else (B_READY_TO_RUN).
	void RunLoopOnCallingThread();
	void EndLoop();
	status_t PostFirst(const BMessage& message);
	// False once the loop has ended or quitting has begun: nothing posted reaches it any more.
	bool AcceptsMessages() const;

	// A copy of message to queue, carrying its reply address; NULL when memory runs out.
	static std::unique_ptr<BMessage> CopyForQueue(const BMessage& message, BHandler* replyTo);
	// Queues message for the handler with token target (or kPreferredTarget); B_BAD_PORT_ID
	// once the loop has ended, B_NO_MEMORY.
	status_t Enqueue(std::unique_ptr<BMessage> message, int32 target, bool first = false);
	status_t Post(BMessage* message, BHandler* handler, bool preferred, BHandler* replyTo);
	// Looks up the handler a queued message is for; NULL when it has gone or left.
	BHandler* ResolveTarget(int32 target) const;
	void Loop();
	void DispatchQueued(QueuedMessage& queued);
	static void ThreadMain(BLooper* looper, std::promise<thread_id>* started);

	std::shared_ptr<BPrivate::LooperLock> fLock;

	mutable std::mutex fQueueMutex;
	std::condition_variable fQueueChanged;
	std::deque<QueuedMessage> fQueue;
	LoopEnd fLoopEnd = LoopEnd::kRunning;

	std::thread fThreadObject;
	std::atomic<thread_id> fThread{-1};
	bool fRunCalled = false;

	BMessage* fCurrentMessage = nullptr;
	bool fCurrentDetached = false;

	std::vector<BHandler*> fHandlers;
	BHandler* fPreferredHandler = nullptr;
	std::atomic<bool> fQuitsWithApplication{false};
};

#endif
