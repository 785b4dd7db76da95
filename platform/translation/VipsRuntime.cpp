#include <VipsRuntime.h>

#include <vips/vips.h>

#include <atomic>

namespace BPrivate {

namespace {

void DropMessage(const gchar*, GLogLevelFlags, const gchar*, gpointer)
{
}

// The log domains through which libvips and the decoders it loads report trouble with a
// picture. A broken picture is an ordinary event here (the caller gets NULL), not news for the
// terminal.
constexpr const char* kQuietDomains[] = {"VIPS", "librsvg", "Rsvg", "Poppler", "GdkPixbuf"};

// Set once libvips is started and usable.
std::atomic<bool> sStarted = false;

bool StartOnce()
{
	for (const char* domain : kQuietDomains) {
		g_log_set_handler(domain,
			GLogLevelFlags(G_LOG_LEVEL_MASK & ~G_LOG_LEVEL_ERROR), DropMessage, nullptr);
	}
	if (VIPS_INIT("frameloom") != 0) {
		vips_error_clear();
		return false;
	}
	// Pictures are loaded once each; a cache would only keep the last ones (and their open
	// files) alive.
	vips_cache_set_max(0);
	vips_cache_set_max_mem(0);
	vips_cache_set_max_files(0);
	sStarted = true;
	return true;
}

}  // namespace

bool VipsRuntime::Start()
{
	// A function-local static is initialised exactly once, also when threads race for it.
	static const bool started = StartOnce();
	return started;
}

void VipsRuntime::ClearErrors()
{
	// Nothing to forget before libvips is started, and no reason to start it for that: a program
	// that reads only the pictures read without it never pays for its start.
	if (sStarted)
		vips_error_clear();
}

}  // namespace BPrivate
