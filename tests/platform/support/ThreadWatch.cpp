#include "ThreadWatch.h"

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace {

// The thread's state letter ('R' running, 'S' asleep, ...), or 0 once it has ended.
char StateOf(thread_id thread)
{
	std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
	std::string line;
	if (!std::getline(stat, line))
		return 0;
	// "<id> (<name>) <state> ...": the name may hold spaces and parentheses, the state follows
	// the last ')'.
	const size_t name = line.rfind(')');
	if (name == std::string::npos || name + 2 >= line.size())
		return 0;
	return line[name + 2];
}

}  // namespace

bool WaitUntilAsleep(thread_id thread)
{
	const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
	for (;;) {
		const char state = StateOf(thread);
		if (state == 'S')
			return true;
		if (state == 0 || state == 'Z' || state == 'X' || std::chrono::steady_clock::now() > end)
			return false;
		std::this_thread::sleep_for(std::chrono::microseconds(200));
	}
}

void BlockingPoint::Pass()
{
	fThread = find_thread(nullptr);
	fPassed.count_down();
}

bool BlockingPoint::WaitUntilBlocked()
{
	fPassed.wait();
	return WaitUntilAsleep(fThread);
}
