/*
 * Chooses the backend that windows use: an installed one wins, else the registered opener runs on
 * the first call that needs it. One lock guards the shared state and stays held while the opener
 * runs.
 */
#include <DisplayBackend.h>

#include <mutex>

namespace {

std::mutex sLock;
DisplayBackend* sInstalled = nullptr;
// The real display, opened at most once and kept until the process ends.
DisplayBackend* sOpened = nullptr;
bool sOpenTried = false;
BString sOpenError;
DisplayBackend::Opener sOpener = nullptr;

}  // namespace

DisplayBackend::~DisplayBackend() = default;

DisplayBackend* DisplayBackend::Default(BString* error)
{
	std::lock_guard lock(sLock);
	if (sInstalled != nullptr)
		return sInstalled;
	if (!sOpenTried) {
		// Set before the attempt, so a failure is remembered and reported again, not retried; an
		// opener must be registered before this point.
		sOpenTried = true;
		if (sOpener == nullptr)
			sOpenError = "no display backend is linked into this program";
		else
			sOpened = sOpener(&sOpenError);
	}
	if (sOpened == nullptr && error != nullptr)
		*error = sOpenError;
	return sOpened;
}

void DisplayBackend::SetDefault(DisplayBackend* backend)
{
	std::lock_guard lock(sLock);
	sInstalled = backend;
}

void DisplayBackend::SetOpener(Opener opener)
{
	std::lock_guard lock(sLock);
	sOpener = opener;
}
