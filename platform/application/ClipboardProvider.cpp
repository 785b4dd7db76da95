#include <ClipboardProvider.h>

#include <mutex>

namespace {

// Held while a provider is in use, so that uninstalling waits for the call in progress.
std::mutex sProviderLock;
ClipboardProvider* sProvider = nullptr;

}  // namespace

ClipboardProvider::~ClipboardProvider() = default;

void ClipboardProvider::Install(ClipboardProvider* provider)
{
	std::lock_guard guard(sProviderLock);
	sProvider = provider;
}

void ClipboardProvider::Uninstall(ClipboardProvider* provider)
{
	std::lock_guard guard(sProviderLock);
	if (sProvider == provider)
		sProvider = nullptr;
}

status_t ClipboardProvider::WithInstalled(
	const std::function<status_t(ClipboardProvider*)>& call)
{
	std::lock_guard guard(sProviderLock);
	return call(sProvider);
}
