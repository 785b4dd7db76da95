// ClipboardProvider: the desktop's clipboard behind be_clipboard. The application kit knows no
// desktop; the display kit installs a provider for the screen it opens (the real desktop's
// clipboard, or the in-memory screen's own for tests). Without one, be_clipboard is the
// process's own. A provider carries text only, in UTF-8, which is what the desktop's clipboard
// and this system exchange.
//
// Calls may come from any thread, one at a time; they must not wait for a looper's lock.
#ifndef CLIPBOARD_PROVIDER_H
#define CLIPBOARD_PROVIDER_H

#include <SupportDefs.h>

#include <functional>
#include <string>

class ClipboardProvider {
public:
	virtual ~ClipboardProvider();

	// The clipboard's text; empty when it holds none (or none as text).
	virtual status_t GetText(std::string* text) = 0;
	// Puts text on the clipboard; an empty text empties it.
	virtual status_t SetText(const std::string& text) = 0;

	// Makes provider the one behind the system clipboard, replacing any other. Uninstall()
	// removes it if it is still the one installed, and returns once no call uses it any more.
	static void Install(ClipboardProvider* provider);
	static void Uninstall(ClipboardProvider* provider);

	// For BClipboard: runs call with the installed provider (NULL when there is none), which
	// stays installed until call returns.
	static status_t WithInstalled(const std::function<status_t(ClipboardProvider*)>& call);
};

#endif
