// VipsRuntime: the process's one set-up of libvips for reading pictures.
#ifndef VIPS_RUNTIME_H
#define VIPS_RUNTIME_H

#include <SupportDefs.h>

namespace BPrivate {

class VipsRuntime {
public:
	// Starts libvips once per process, from any thread, and says whether it is usable. After it:
	// the operation cache keeps nothing (a loaded picture is not held once its reader returns),
	// and the messages of libvips and the libraries it drives go nowhere (standard error belongs
	// to the program's own error lines).
	static bool Start();

	// Forgets the error texts libvips collected for a failed call, so that none accumulate.
	// Safe before Start(), which it does not call.
	static void ClearErrors();
};

}  // namespace BPrivate

#endif
