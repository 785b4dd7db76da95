#include <WorkerPool.h>

#include <OS.h>

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace BPrivate {

namespace {

// The workers' niceness: a thread of normal priority on the same core gets about nine tenths of
// it.
constexpr int kWorkerNice = 10;

// The pieces of one Run(): taken in order, by the caller and by workers.
struct Batch {
	const std::function<void(unsigned)>* piece;
	unsigned count;
	unsigned next = 0;
	unsigned done = 0;
	std::condition_variable finished;
};

// A queued piece of work: a batch with pieces left, or a task no one has taken.
struct Entry {
	Batch* batch;
	WorkerPool::Task* task;
};

}  // namespace

// The pool is never destroyed: its workers sleep on the condition at exit, and nothing is torn
// down under running work.
class WorkerThreads {
public:
	static WorkerThreads& Get()
	{
		static WorkerThreads* pool = new WorkerThreads;
		return *pool;
	}

	std::mutex& Lock() { return fLock; }

	// Under the lock: queues the entry and has up to workers more workers come for it: idle ones
	// woken, new ones started while there are fewer than limit.
	void Post(const Entry& entry, unsigned workers, unsigned limit)
	{
		// A batch's caller is waiting for it: its pieces go before the tasks queued.
		if (entry.batch != nullptr)
			fQueue.push_front(entry);
		else
			fQueue.push_back(entry);
		for (unsigned i = 0; i < workers; i++) {
			if (fIdle > fWakeups) {
				fWakeups++;
				fWake.notify_one();
				continue;
			}
			if (fWorkers >= limit)
				break;
			// A thread the system refuses is only work more for the thread that waits for it.
			try {
				std::thread(&WorkerThreads::Work, this).detach();
				fWorkers++;
			} catch (const std::system_error&) {
				break;
			}
		}
	}

	// Under the lock: takes the entry out of the queue, if it is there.
	void Remove(const Entry& entry)
	{
		const auto at = std::find_if(fQueue.begin(), fQueue.end(),
			[&](const Entry& e) { return e.batch == entry.batch && e.task == entry.task; });
		if (at != fQueue.end())
			fQueue.erase(at);
	}

	// Under the lock: the batch's next piece (count when all are taken); a batch leaves the
	// queue with its last.
	unsigned Take(Batch& batch)
	{
		if (batch.next == batch.count)
			return batch.count;
		const unsigned index = batch.next++;
		if (batch.next == batch.count)
			Remove(Entry{&batch, nullptr});
		return index;
	}

private:
	WorkerThreads() = default;

	// Takes what is queued until nothing is, then sleeps until woken for more.
	void Work()
	{
		pthread_setname_np(pthread_self(), "worker");
		// Below the threads that wait for this work: a render's loop, and the windows, keep
		// their core while the workers fill every other one (a worker's task is waited for by
		// a thread then idle, which leaves the worker the core).
		setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), kWorkerNice);
		std::unique_lock<std::mutex> lock(fLock);
		for (;;) {
			if (fQueue.empty()) {
				fIdle++;
				fWake.wait(lock, [&] { return fWakeups > 0; });
				fWakeups--;
				fIdle--;
				continue;
			}
			const Entry entry = fQueue.front();
			if (entry.batch != nullptr) {
				Batch& batch = *entry.batch;
				const unsigned index = Take(batch);
				lock.unlock();
				(*batch.piece)(index);
				lock.lock();
				if (++batch.done == batch.count)
					batch.finished.notify_all();
			} else {
				fQueue.pop_front();
				WorkerPool::Task& task = *entry.task;
				task.fTaken = true;
				lock.unlock();
				task.fWork();
				lock.lock();
				task.fFinished = true;
				task.fDone.notify_all();
			}
		}
	}

	std::mutex fLock;
	std::condition_variable fWake;
	std::deque<Entry> fQueue;
	unsigned fWorkers = 0;
	// Workers asleep, and how many of them have been woken and not yet come.
	unsigned fIdle = 0;
	unsigned fWakeups = 0;
};

// As many as the processors the process may use now (taskset and cgroups narrow them): a pool
// started before the process was narrowed starts no more workers than that, and jobs are cut into
// no more pieces.
unsigned WorkerPool::Threads()
{
	return unsigned(std::max<int32>(1, usable_cpu_count()));
}

void WorkerPool::Run(unsigned count, const std::function<void(unsigned)>& piece)
{
	if (count == 0)
		return;
	if (count == 1) {
		piece(0);
		return;
	}
	const unsigned limit = Threads();
	WorkerThreads& pool = WorkerThreads::Get();
	Batch batch{&piece, count, 0, 0, {}};
	std::unique_lock<std::mutex> lock(pool.Lock());
	// One entry serves every worker that comes for a piece.
	pool.Post(Entry{&batch, nullptr}, count - 1, limit);
	for (;;) {
		const unsigned index = pool.Take(batch);
		if (index == count)
			break;
		lock.unlock();
		piece(index);
		lock.lock();
		batch.done++;
	}
	batch.finished.wait(lock, [&] { return batch.done == batch.count; });
}

WorkerPool::Task::Task() = default;

WorkerPool::Task::~Task()
{
	Cancel();
}

void WorkerPool::Task::Start(std::function<void()> work)
{
	const unsigned limit = Threads();
	WorkerThreads& pool = WorkerThreads::Get();
	std::lock_guard<std::mutex> lock(pool.Lock());
	if (fPending)
		return;
	fWork = std::move(work);
	fPending = true;
	fTaken = false;
	fFinished = false;
	pool.Post(Entry{nullptr, this}, 1, limit);
}

void WorkerPool::Task::Wait()
{
	Finish(true);
}

void WorkerPool::Task::Cancel()
{
	Finish(false);
}

void WorkerPool::Task::Finish(bool run)
{
	WorkerThreads& pool = WorkerThreads::Get();
	std::unique_lock<std::mutex> lock(pool.Lock());
	if (!fPending)
		return;
	if (!fTaken) {
		pool.Remove(Entry{nullptr, this});
		fTaken = true;
		if (run) {
			lock.unlock();
			fWork();
			lock.lock();
		}
		fFinished = true;
	}
	fDone.wait(lock, [&] { return fFinished; });
	fPending = false;
	std::function<void()> work = std::move(fWork);
	fWork = nullptr;
	lock.unlock();
	// What the work held goes with it, outside the pool's lock.
}

}  // namespace BPrivate
