/*
 * Supplies the clock, sleep, thread id and processor count from the C++ library and Linux calls.
 */
#include <OS.h>

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

bigtime_t system_time()
{
	using namespace std::chrono;
	return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

status_t snooze(bigtime_t microseconds)
{
	if (microseconds > 0)
		std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
	return B_OK;
}

thread_id find_thread(const char* name)
{
	if (name != nullptr)
		return B_NAME_NOT_FOUND;
	// The kernel is asked once per thread; later calls return the stored id.
	thread_local const thread_id self = thread_id(syscall(SYS_gettid));
	return self;
}

int32 usable_cpu_count()
{
	cpu_set_t set;
	CPU_ZERO(&set);
	if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
		return int32(CPU_COUNT(&set));
	// Used when the affinity query fails; hardware_concurrency() may return 0, hence the minimum
	// of 1.
	return int32(std::max(1u, std::thread::hardware_concurrency()));
}
