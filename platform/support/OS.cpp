#include <OS.h>

#include <sys/syscall.h>
#include <unistd.h>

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
	thread_local const thread_id self = thread_id(syscall(SYS_gettid));
	return self;
}
