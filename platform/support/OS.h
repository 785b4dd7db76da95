// Threads and time as the kits see them.
#ifndef OS_H
#define OS_H

#include <SupportDefs.h>

#define B_INFINITE_TIMEOUT (9223372036854775807LL)

// Microseconds since an arbitrary fixed point (a monotonic clock).
bigtime_t system_time();
// Sleeps for the given number of microseconds.
status_t snooze(bigtime_t microseconds);
// With name NULL: the calling thread's id (the kernel's thread id). Named look-up is not offered:
// it returns B_NAME_NOT_FOUND.
thread_id find_thread(const char* name);

// The processors this process may run on (taskset and cgroups narrow them, which
// std::thread::hardware_concurrency() does not see); at least 1.
int32 usable_cpu_count();

#endif
