// WorkerPool: the process's worker threads, shared by every kit that splits work over the cores:
// the scaler's bands, a JPEG picture's rows of blocks, a progressive JPEG's colour scans, the
// pictures read ahead of a render.
//
// There is one pool, of as many workers as the processors the process may use (usable_cpu_count()),
// started as work arrives and kept until the process ends. Work waits
// on no worker in particular: whoever waits for a piece of work runs it when no worker has taken
// it yet, so that work handed out from a worker (a picture read ahead whose rows are shared out
// again) never waits for a free worker, and everything finishes when no thread could be started.
#ifndef WORKER_POOL_H
#define WORKER_POOL_H

#include <SupportDefs.h>

#include <condition_variable>
#include <functional>

namespace BPrivate {

class WorkerThreads;

class WorkerPool {
public:
	// How many pieces a job is worth cutting into: the processors the process may use now, the
	// most workers the pool starts.
	static unsigned Threads();

	// Calls piece(i) for every i in [0, count), on the calling thread and on the workers free
	// meanwhile; returns once every piece has returned. piece must not throw.
	static void Run(unsigned count, const std::function<void(unsigned)>& piece);

	// One piece of work started on a worker, or on the thread that waits for it when no worker
	// has taken it by then.
	class Task {
	public:
		Task();
		// Cancel().
		~Task();

		Task(const Task&) = delete;
		Task& operator=(const Task&) = delete;

		// Hands work (which must not throw) to the pool. A task runs one piece of work: Start()
		// again only after Wait() or Cancel().
		void Start(std::function<void()> work);
		// Returns once the work has run: on this thread, if no worker has begun it.
		void Wait();
		// Returns once the work will not run, or has run: work no worker has begun is dropped.
		void Cancel();
		// Whether the work has been started and not yet waited for or cancelled.
		bool Pending() const { return fPending; }

	private:
		friend class WorkerThreads;

		void Finish(bool run);

		std::function<void()> fWork;
		std::condition_variable fDone;
		bool fPending = false;
		bool fTaken = false;
		bool fFinished = false;
	};
};

}  // namespace BPrivate

#endif
