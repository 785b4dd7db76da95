// The process-wide table of live handlers and loopers, by token. Messengers and queued messages
// name their targets by token, so a target that has been deleted is found missing instead of
// being called. Internal to the application kit.
#ifndef HANDLER_REGISTRY_H
#define HANDLER_REGISTRY_H

#include <OS.h>

#include <memory>
#include <mutex>
#include <vector>

class BHandler;
class BLooper;

namespace BPrivate {

class LooperLock;

class HandlerRegistry {
public:
	// A new token, never given before.
	static int32 AddHandler(BHandler* handler);
	static void RemoveHandler(int32 token);
	static void AddLooper(int32 token, BLooper* looper, std::shared_ptr<LooperLock> lock);
	// The looper leaves the table (its handler entry stays until RemoveHandler); no-op when
	// already gone.
	static void RemoveLooper(int32 token);

	// The lock of a live looper, or NULL when it is not in the table.
	static std::shared_ptr<LooperLock> LockOf(const BLooper* looper);
	static BLooper* LooperForThread(thread_id thread);
	// The live loopers' tokens, oldest first.
	static std::vector<int32> LooperTokens();
	// Waits until none of the loopers with these tokens is left, at most timeout; false when
	// some are still there.
	static bool WaitUntilGone(const std::vector<int32>& tokens, bigtime_t timeout);
	// The looper with that token and its lock; false when it is gone.
	static bool FindLooper(int32 token, BLooper** looper, std::shared_ptr<LooperLock>* lock);

	// Runs function(looper) with the table locked, so the looper cannot leave meanwhile;
	// looper is NULL when the token names no live looper. function must not call back into the
	// table.
	template<typename Function>
	static auto WithLooper(int32 token, Function&& function)
	{
		std::lock_guard<std::mutex> guard(Mutex());
		return function(LooperLocked(token));
	}
	// With the table locked (from inside WithLooper): the handler with that token, or NULL.
	static BHandler* HandlerLocked(int32 token);
	// Locks the table and looks the handler up; the caller must hold the lock of the handler's
	// looper for the result to stay valid.
	static BHandler* Handler(int32 token);

private:
	static std::mutex& Mutex();
	static BLooper* LooperLocked(int32 token);
};

}  // namespace BPrivate

#endif
