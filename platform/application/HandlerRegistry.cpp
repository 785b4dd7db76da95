/*
 * Maps tokens to live handlers and loopers, with one mutex guarding both maps. A looper appears in
 * both under the same token, taken when its handler part is constructed. Lookups hand out a
 * looper's lock by shared ownership, so a caller can wait on it after releasing the table, even if
 * the looper is destroyed meanwhile.
 */
#include "HandlerRegistry.h"

#include <Looper.h>

#include <chrono>
#include <condition_variable>
#include <map>

namespace BPrivate {

namespace {

struct LooperEntry {
	BLooper* looper;
	std::shared_ptr<LooperLock> lock;
};

struct Table {
	// Tokens only grow, so the ordered maps list entries by age, which gives LooperTokens() its
	// oldest-first order.
	int32 nextToken = 1;
	std::map<int32, BHandler*> handlers;
	std::map<int32, LooperEntry> loopers;
	// Signalled whenever a looper leaves.
	std::condition_variable looperGone;
};

// Constructed on first use and never destroyed, so that handlers destroyed during static
// destruction still find it.
Table& TheTable()
{
	static Table* table = new Table;
	return *table;
}

}  // namespace

std::mutex& HandlerRegistry::Mutex()
{
	static std::mutex* mutex = new std::mutex;
	return *mutex;
}

int32 HandlerRegistry::AddHandler(BHandler* handler)
{
	std::lock_guard<std::mutex> guard(Mutex());
	Table& table = TheTable();
	const int32 token = table.nextToken++;
	try {
		table.handlers.emplace(token, handler);
	} catch (const std::bad_alloc&) {
		// The handler then has a token that nothing can find: messages for it are dropped.
	}
	return token;
}

void HandlerRegistry::RemoveHandler(int32 token)
{
	std::lock_guard<std::mutex> guard(Mutex());
	TheTable().handlers.erase(token);
}

void HandlerRegistry::AddLooper(int32 token, BLooper* looper, std::shared_ptr<LooperLock> lock)
{
	std::lock_guard<std::mutex> guard(Mutex());
	try {
		TheTable().loopers.emplace(token, LooperEntry{looper, std::move(lock)});
	} catch (const std::bad_alloc&) {
		// Unlisted, the looper cannot be locked or messaged: its constructor reports nothing,
		// and every Lock() and PostMessage() on it fails.
	}
}

void HandlerRegistry::RemoveLooper(int32 token)
{
	std::lock_guard<std::mutex> guard(Mutex());
	// Only a real removal wakes the waiters; a repeated call for the same token changes nothing.
	if (TheTable().loopers.erase(token) > 0)
		TheTable().looperGone.notify_all();
}

bool HandlerRegistry::WaitUntilGone(const std::vector<int32>& tokens, bigtime_t timeout)
{
	std::unique_lock<std::mutex> guard(Mutex());
	Table& table = TheTable();
	auto allGone = [&] {
		for (int32 token : tokens) {
			if (table.loopers.count(token) > 0)
				return false;
		}
		return true;
	};
	// The wait releases the mutex while asleep, so RemoveLooper() can proceed. With tokens 3 and
	// 5, removing 3 wakes the waiter, but it sleeps again until 5 goes or time runs out. An empty
	// list succeeds at once.
	return table.looperGone.wait_for(guard, std::chrono::microseconds(timeout), allGone);
}

std::shared_ptr<LooperLock> HandlerRegistry::LockOf(const BLooper* looper)
{
	std::lock_guard<std::mutex> guard(Mutex());
	// Compares addresses without dereferencing looper, so a pointer to a destroyed looper can be
	// looked up.
	for (const auto& [token, entry] : TheTable().loopers) {
		if (entry.looper == looper)
			return entry.lock;
	}
	return nullptr;
}

BLooper* HandlerRegistry::LooperForThread(thread_id thread)
{
	std::lock_guard<std::mutex> guard(Mutex());
	for (const auto& [token, entry] : TheTable().loopers) {
		// Reading the looper is valid here because its destructor needs this mutex to leave the
		// table before its members go.
		if (entry.looper->Thread() == thread)
			return entry.looper;
	}
	return nullptr;
}

std::vector<int32> HandlerRegistry::LooperTokens()
{
	std::lock_guard<std::mutex> guard(Mutex());
	std::vector<int32> tokens;
	try {
		// If memory runs out, the tokens gathered so far are returned.
		for (const auto& [token, entry] : TheTable().loopers)
			tokens.push_back(token);
	} catch (const std::bad_alloc&) {
	}
	return tokens;
}

bool HandlerRegistry::FindLooper(int32 token, BLooper** looper, std::shared_ptr<LooperLock>* lock)
{
	std::lock_guard<std::mutex> guard(Mutex());
	auto found = TheTable().loopers.find(token);
	if (found == TheTable().loopers.end())
		return false;
	*looper = found->second.looper;
	*lock = found->second.lock;
	return true;
}

BHandler* HandlerRegistry::HandlerLocked(int32 token)
{
	// Takes no lock: WithLooper() already holds the mutex, which is not recursive, so calling
	// Handler() there would lock it twice.
	auto found = TheTable().handlers.find(token);
	return found != TheTable().handlers.end() ? found->second : nullptr;
}

BHandler* HandlerRegistry::Handler(int32 token)
{
	std::lock_guard<std::mutex> guard(Mutex());
	return HandlerLocked(token);
}

BLooper* HandlerRegistry::LooperLocked(int32 token)
{
	auto found = TheTable().loopers.find(token);
	return found != TheTable().loopers.end() ? found->second.looper : nullptr;
}

}  // namespace BPrivate
