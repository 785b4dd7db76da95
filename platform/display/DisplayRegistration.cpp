// Makes the real screen the one windows open on when nothing else was installed. The display
// library is linked whole, so this registration is part of every program that links it.
#include <DisplayBackend.h>
#include <SDLDisplay.h>

namespace {

DisplayBackend* OpenRealDisplay(BString* error)
{
	return SDLDisplay::Open(error);
}

struct Registration {
	Registration() { DisplayBackend::SetOpener(&OpenRealDisplay); }
};

const Registration sRegistration;

}  // namespace
