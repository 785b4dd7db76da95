/*
 * Links the scopes alive on a thread through fOuter, innermost first, so they must end in reverse
 * order of creation; static queries ask only the innermost.
 */
#include <ReadScale.h>

namespace BPrivate {

namespace {

thread_local ReadScale* tInnermost = nullptr;

}  // namespace

ReadScale::ReadScale(scale_hook hook, void* cookie, bool streams)
	:
	fHook(hook),
	fCookie(cookie),
	fStreams(streams),
	fOuter(tInnermost)
{
	tInnermost = this;
}

ReadScale::~ReadScale()
{
	tInnermost = fOuter;
}

int32 ReadScale::For(int32 width, int32 height)
{
	const ReadScale* scale = tInnermost;
	if (scale == nullptr || scale->fHook == nullptr || width <= 0 || height <= 0)
		return 1;
	const int32 answer = scale->fHook(width, height, scale->fCookie);
	// A hook answering 3, 0 or 16 counts as 1.
	return answer == 2 || answer == 4 || answer == 8 ? answer : 1;
}

bool ReadScale::Streams()
{
	return tInnermost != nullptr && tInnermost->fStreams;
}

}  // namespace BPrivate
