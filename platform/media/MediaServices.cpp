/*
 * One atomic pointer decides, at each call, which services answer.
 */
#include "MediaServices.h"

#include "FFmpegServices.h"

#include <atomic>

namespace BPrivate::media {

namespace {

std::atomic<Services*> sInstalled{nullptr};

}  // namespace

Services& current_services()
{
	Services* installed = sInstalled.load(std::memory_order_acquire);
	if (installed != nullptr)
		return *installed;
	// Made on the first call that finds nothing installed, and kept until the program exits.
	static FFmpegServices sFFmpeg;
	return sFFmpeg;
}

void install_services(Services* services)
{
	sInstalled.store(services, std::memory_order_release);
}

}  // namespace BPrivate::media
