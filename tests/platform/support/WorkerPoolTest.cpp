// The worker pool: every piece of a job runs once, work handed out while every worker is busy
// still finishes (on the thread that waits for it), and work cancelled before a worker took it
// never runs.
#include <WorkerPool.h>

#include <OS.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using BPrivate::WorkerPool;

// Holds every worker of the pool in a task of its own until released: the pool's workers are
// then known to be busy, without guessing at a time.
class BusyWorkers {
public:
	BusyWorkers()
		:
		fTasks(WorkerPool::Threads())
	{
		for (std::unique_ptr<WorkerPool::Task>& task : fTasks) {
			task = std::make_unique<WorkerPool::Task>();
			task->Start([this] {
				std::unique_lock<std::mutex> lock(fLock);
				fStarted++;
				fChanged.notify_all();
				fChanged.wait(lock, [&] { return fReleased; });
			});
		}
		std::unique_lock<std::mutex> lock(fLock);
		fChanged.wait(lock, [&] { return fStarted == fTasks.size(); });
	}

	~BusyWorkers() { Release(); }

	void Release()
	{
		{
			std::lock_guard<std::mutex> lock(fLock);
			fReleased = true;
			fChanged.notify_all();
		}
		for (std::unique_ptr<WorkerPool::Task>& task : fTasks)
			task->Wait();
	}

private:
	std::vector<std::unique_ptr<WorkerPool::Task>> fTasks;
	std::mutex fLock;
	std::condition_variable fChanged;
	size_t fStarted = 0;
	bool fReleased = false;
};

TEST(WorkerPool, HasAThreadForEveryUsableProcessor)
{
	EXPECT_EQ(WorkerPool::Threads(), unsigned(usable_cpu_count()));
}

TEST(WorkerPool, RunsEveryPieceOnceAlsoFromInsideAPiece)
{
	for (unsigned count : {1u, 2u, 7u, 64u}) {
		std::vector<std::atomic<int>> runs(count * count);
		WorkerPool::Run(count, [&](unsigned outer) {
			// A piece that shares its own work out again, as a picture read on a worker does.
			WorkerPool::Run(count, [&](unsigned inner) { runs[outer * count + inner]++; });
		});
		for (size_t i = 0; i < runs.size(); i++)
			ASSERT_EQ(runs[i], 1) << "piece " << i << " of " << count << " x " << count;
	}
}

TEST(WorkerPool, WorkFinishesOnTheWaitingThreadWhileEveryWorkerIsBusy)
{
	BusyWorkers busy;
	const thread_id self = find_thread(nullptr);

	std::vector<thread_id> ranOn(5, -1);
	WorkerPool::Run(5, [&](unsigned i) { ranOn[i] = find_thread(nullptr); });
	for (thread_id id : ranOn)
		EXPECT_EQ(id, self);

	WorkerPool::Task task;
	thread_id taskRanOn = -1;
	task.Start([&] { taskRanOn = find_thread(nullptr); });
	EXPECT_TRUE(task.Pending());
	task.Wait();
	EXPECT_FALSE(task.Pending());
	EXPECT_EQ(taskRanOn, self);
}

TEST(WorkerPool, CancelledWorkThatNoWorkerTookNeverRuns)
{
	std::atomic<int> runs = 0;
	{
		BusyWorkers busy;
		WorkerPool::Task dropped;
		dropped.Start([&] { runs++; });
		dropped.Cancel();
		EXPECT_FALSE(dropped.Pending());
		// A task going out of scope is cancelled the same way.
		WorkerPool::Task forgotten;
		forgotten.Start([&] { runs++; });
	}
	EXPECT_EQ(runs, 0);

	// Started again after a cancel, it runs.
	WorkerPool::Task task;
	task.Start([&] { runs++; });
	task.Cancel();
	task.Start([&] { runs++; });
	task.Wait();
	EXPECT_LE(runs, 2);
	EXPECT_GE(runs, 1);
}

TEST(WorkerPool, AWorkerRunsATaskNoOneWaitsFor)
{
	std::mutex lock;
	std::condition_variable ran;
	bool done = false;
	thread_id on = -1;
	WorkerPool::Task task;
	task.Start([&] {
		std::lock_guard<std::mutex> guard(lock);
		on = find_thread(nullptr);
		done = true;
		ran.notify_all();
	});
	{
		std::unique_lock<std::mutex> guard(lock);
		ran.wait(guard, [&] { return done; });
	}
	task.Wait();
	EXPECT_NE(on, find_thread(nullptr));
}

}  // namespace
