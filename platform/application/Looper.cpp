#include <Looper.h>

#include <pthread.h>

#include <cstring>
#include <new>
#include <system_error>

#include "HandlerRegistry.h"
#include "LooperLock.h"

using BPrivate::HandlerRegistry;
using BPrivate::LooperLock;

BLooper::BLooper(const char* name, int32, int32)
	:
	BHandler(name)
{
	try {
		fLock = std::make_shared<LooperLock>();
	} catch (const std::bad_alloc&) {
		// Without a lock the looper is never listed: Lock() and every post to it fail.
		return;
	}
	HandlerRegistry::AddLooper(Token(), this, fLock);
	fLock->Lock();
	AddHandler(this);
}

BLooper::~BLooper()
{
	if (fLock != nullptr)
		fLock->Retire();
	HandlerRegistry::RemoveLooper(Token());

	// Reached with a running thread only when the looper was deleted directly: stop the thread
	// before the members it uses go.
	if (fThreadObject.joinable()) {
		if (fThreadObject.get_id() == std::this_thread::get_id()) {
			fThreadObject.detach();
		} else {
			{
				std::lock_guard<std::mutex> guard(fQueueMutex);
				fLoopEnd = LoopEnd::kEnd;
			}
			fQueueChanged.notify_all();
			fThreadObject.join();
		}
	}

	for (BHandler* handler : fHandlers) {
		if (handler == this)
			continue;
		handler->SetLooper(nullptr);
		if (handler->fNextHandler == this)
			handler->fNextHandler = nullptr;
	}
	fHandlers.clear();
	fPreferredHandler = nullptr;
	SetLooper(nullptr);
}

// ---- posting

std::unique_ptr<BMessage> BLooper::CopyForQueue(const BMessage& message, BHandler* replyTo)
{
	std::unique_ptr<BMessage> copy;
	try {
		copy = std::make_unique<BMessage>(message);
	} catch (const std::bad_alloc&) {
		return nullptr;
	}
	// The copy constructor keeps no fields when memory runs out; such a copy must not be sent.
	if (copy->fFields.size() != message.fFields.size())
		return nullptr;
	// A message posted anew owes no reply to whoever sent the original.
	copy->fReplyPromise.reset();
	copy->fDelivered = true;
	copy->fReplySent = false;
	copy->fReplyLooper = -1;
	copy->fReplyHandler = -1;
	if (replyTo != nullptr) {
		copy->fReplyHandler = replyTo->Token();
		if (BLooper* looper = replyTo->Looper(); looper != nullptr)
			copy->fReplyLooper = looper->Token();
	}
	return copy;
}

status_t BLooper::Enqueue(std::unique_ptr<BMessage> message, int32 target, bool first)
{
	if (message == nullptr)
		return B_NO_MEMORY;
	std::lock_guard<std::mutex> guard(fQueueMutex);
	if (fLoopEnd != LoopEnd::kRunning)
		return B_BAD_PORT_ID;
	try {
		if (first)
			fQueue.push_front(QueuedMessage{std::move(message), target});
		else
			fQueue.push_back(QueuedMessage{std::move(message), target});
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	// Notified with the mutex held: once it is released the looper may dispatch, quit and be
	// deleted, condition variable included.
	fQueueChanged.notify_one();
	return B_OK;
}

status_t BLooper::Post(BMessage* message, BHandler* handler, bool preferred, BHandler* replyTo)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	int32 target = kPreferredTarget;
	if (!preferred) {
		if (handler == nullptr || handler->Looper() != this)
			return B_MISMATCHED_VALUES;
		target = handler->Token();
	}
	return Enqueue(CopyForQueue(*message, replyTo), target);
}

status_t BLooper::PostMessage(uint32 command)
{
	BMessage message(command);
	return Post(&message, this, false, nullptr);
}

status_t BLooper::PostMessage(BMessage* message)
{
	return Post(message, this, false, nullptr);
}

status_t BLooper::PostMessage(uint32 command, BHandler* handler, BHandler* replyTo)
{
	BMessage message(command);
	return Post(&message, handler, handler == nullptr, replyTo);
}

status_t BLooper::PostMessage(BMessage* message, BHandler* handler, BHandler* replyTo)
{
	return Post(message, handler, handler == nullptr, replyTo);
}

status_t BLooper::PostFirst(const BMessage& message)
{
	return Enqueue(CopyForQueue(message, nullptr), Token(), true);
}

bool BLooper::AcceptsMessages() const
{
	std::lock_guard<std::mutex> guard(fQueueMutex);
	return fLoopEnd == LoopEnd::kRunning;
}

bool BLooper::IsMessageWaiting() const
{
	std::lock_guard<std::mutex> guard(fQueueMutex);
	return !fQueue.empty();
}

// ---- dispatching

void BLooper::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (message == nullptr || handler == nullptr)
		return;
	if (message->what == B_QUIT_REQUESTED && handler == this) {
		if (QuitRequested())
			Quit();
		return;
	}
	handler->MessageReceived(message);
}

void BLooper::MessageReceived(BMessage* message)
{
	BHandler::MessageReceived(message);
}

BMessage* BLooper::DetachCurrentMessage()
{
	BMessage* message = fCurrentMessage;
	if (message != nullptr)
		fCurrentDetached = true;
	fCurrentMessage = nullptr;
	return message;
}

BHandler* BLooper::ResolveTarget(int32 target) const
{
	if (target == kPreferredTarget)
		return fPreferredHandler != nullptr ? fPreferredHandler : const_cast<BLooper*>(this);
	BHandler* handler = HandlerRegistry::Handler(target);
	if (handler == nullptr || handler->Looper() != this)
		return nullptr;
	return handler;
}

void BLooper::DispatchQueued(QueuedMessage& queued)
{
	BHandler* handler = ResolveTarget(queued.target);
	// A message for a handler that has gone or left the looper is dropped.
	if (handler == nullptr)
		return;
	BMessage* previous = fCurrentMessage;
	const bool previousDetached = fCurrentDetached;
	fCurrentMessage = queued.message.get();
	fCurrentDetached = false;
	DispatchMessage(queued.message.get(), handler);
	if (fCurrentDetached)
		(void)queued.message.release();
	fCurrentMessage = previous;
	fCurrentDetached = previousDetached;
}

void BLooper::Loop()
{
	for (;;) {
		{
			std::unique_lock<std::mutex> guard(fQueueMutex);
			fQueueChanged.wait(guard,
				[this] { return fLoopEnd != LoopEnd::kRunning || !fQueue.empty(); });
			if (fLoopEnd != LoopEnd::kRunning)
				return;
		}
		// Waits here while another thread holds the lock; fails when that thread quits us.
		if (fLock->Lock() != B_OK)
			return;
		QueuedMessage next;
		{
			std::lock_guard<std::mutex> guard(fQueueMutex);
			if (fLoopEnd != LoopEnd::kRunning) {
				fLock->Unlock();
				return;
			}
			if (fQueue.empty()) {
				fLock->Unlock();
				continue;
			}
			next = std::move(fQueue.front());
			fQueue.pop_front();
		}
		DispatchQueued(next);
		next.message.reset();
		LoopEnd end;
		{
			std::lock_guard<std::mutex> guard(fQueueMutex);
			end = fLoopEnd;
		}
		fLock->Unlock();
		if (end != LoopEnd::kRunning)
			return;
	}
}

void BLooper::ThreadMain(BLooper* looper, std::promise<thread_id>* started)
{
	const thread_id self = find_thread(nullptr);
	looper->fThread.store(self);
	// Thread names are limited to 15 bytes; a looper's name helps in a debugger.
	char name[16];
	strncpy(name, looper->Name(), sizeof(name) - 1);
	name[sizeof(name) - 1] = '\0';
	if (name[0] != '\0')
		pthread_setname_np(pthread_self(), name);
	started->set_value(self);

	looper->Loop();

	bool quitBySelf;
	{
		std::lock_guard<std::mutex> guard(looper->fQueueMutex);
		quitBySelf = looper->fLoopEnd == LoopEnd::kQuitByLooper;
	}
	if (quitBySelf) {
		looper->fThreadObject.detach();
		delete looper;
	}
}

void BLooper::RunLoopOnCallingThread()
{
	fThread.store(find_thread(nullptr));
	if (fLock == nullptr)
		return;
	// The constructing thread's lock: the loop takes its own for each dispatch.
	if (fLock->IsHeldByCaller())
		fLock->Unlock();
	Loop();
}

void BLooper::EndLoop()
{
	// Notified with the mutex held: Run() may return and the object go as soon as it is free.
	std::lock_guard<std::mutex> guard(fQueueMutex);
	if (fLoopEnd == LoopEnd::kRunning)
		fLoopEnd = LoopEnd::kEnd;
	fQueueChanged.notify_all();
}

// ---- life

thread_id BLooper::Run()
{
	if (fLock == nullptr)
		return B_NO_MEMORY;
	// Unless the caller holds the lock, the new thread may dispatch, quit and delete the looper
	// at once: after the thread starts, only a caller that holds the lock touches the object.
	const bool heldByCaller = fLock->IsHeldByCaller();
	std::promise<thread_id> started;
	std::future<thread_id> startedAs = started.get_future();
	{
		// Held until the thread object is stored: the thread takes this mutex before its first
		// dispatch, and so before it can detach itself.
		std::lock_guard<std::mutex> guard(fQueueMutex);
		if (fRunCalled || fLoopEnd != LoopEnd::kRunning)
			return B_ALREADY_RUNNING;
		try {
			fThreadObject = std::thread(&BLooper::ThreadMain, this, &started);
		} catch (const std::system_error&) {
			return B_NO_MORE_THREADS;
		}
		fRunCalled = true;
	}
	const thread_id thread = startedAs.get();
	if (heldByCaller)
		fLock->Unlock();
	return thread;
}

void BLooper::Quit()
{
	if (fLock == nullptr) {
		delete this;
		return;
	}
	if (fThread.load() == find_thread(nullptr)) {
		// Inside a dispatch: the loop ends when it returns and the thread deletes the looper.
		// Retiring the lock now keeps every other thread out of a looper that is going.
		{
			std::lock_guard<std::mutex> guard(fQueueMutex);
			fLoopEnd = LoopEnd::kQuitByLooper;
		}
		fLock->Retire();
		return;
	}
	if (!fLock->IsHeldByCaller() && fLock->Lock() != B_OK)
		return;  // another thread is quitting it already
	fLock->Retire();
	{
		std::lock_guard<std::mutex> guard(fQueueMutex);
		fLoopEnd = LoopEnd::kQuitByOther;
	}
	fQueueChanged.notify_all();
	if (fThreadObject.joinable())
		fThreadObject.join();
	delete this;
}

bool BLooper::QuitRequested()
{
	return true;
}

// ---- handlers

void BLooper::AddHandler(BHandler* handler)
{
	if (handler == nullptr || handler->Looper() != nullptr)
		return;
	try {
		fHandlers.push_back(handler);
	} catch (const std::bad_alloc&) {
		return;
	}
	handler->SetLooper(this);
	if (handler != this)
		handler->SetNextHandler(this);
}

bool BLooper::RemoveHandler(BHandler* handler)
{
	if (handler == nullptr || handler == this || handler->Looper() != this)
		return false;
	for (auto it = fHandlers.begin(); it != fHandlers.end(); ++it) {
		if (*it == handler) {
			fHandlers.erase(it);
			break;
		}
	}
	handler->SetLooper(nullptr);
	if (handler->fNextHandler == this)
		handler->fNextHandler = nullptr;
	if (fPreferredHandler == handler)
		fPreferredHandler = nullptr;
	return true;
}

int32 BLooper::CountHandlers() const
{
	return int32(fHandlers.size());
}

BHandler* BLooper::HandlerAt(int32 index) const
{
	if (index < 0 || size_t(index) >= fHandlers.size())
		return nullptr;
	return fHandlers[index];
}

int32 BLooper::IndexOf(BHandler* handler) const
{
	for (size_t i = 0; i < fHandlers.size(); i++) {
		if (fHandlers[i] == handler)
			return int32(i);
	}
	return -1;
}

void BLooper::SetPreferredHandler(BHandler* handler)
{
	if (handler != nullptr && handler->Looper() != this)
		return;
	fPreferredHandler = handler;
}

// ---- locking

bool BLooper::Lock()
{
	return LockWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BLooper::LockWithTimeout(bigtime_t timeout)
{
	// Looked up in the table rather than through this, so that a looper that is gone is told
	// apart from one that is alive.
	std::shared_ptr<LooperLock> lock = HandlerRegistry::LockOf(this);
	if (lock == nullptr)
		return B_BAD_VALUE;
	return lock->Lock(timeout);
}

void BLooper::Unlock()
{
	if (fLock != nullptr)
		fLock->Unlock();
}

bool BLooper::IsLocked() const
{
	std::shared_ptr<LooperLock> lock = HandlerRegistry::LockOf(this);
	return lock != nullptr && lock->IsHeldByCaller();
}

thread_id BLooper::LockingThread() const
{
	return fLock != nullptr ? fLock->Owner() : -1;
}

int32 BLooper::CountLocks() const
{
	return fLock != nullptr ? fLock->Count() : 0;
}

BLooper* BLooper::LooperForThread(thread_id thread)
{
	return HandlerRegistry::LooperForThread(thread);
}
