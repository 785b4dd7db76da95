// BClipboard: a clipboard that programs put data on and take it from, as a BMessage. The
// system clipboard (be_clipboard, named "system") is the desktop's: text put on it as
// "text/plain" (B_MIME_TYPE data, UTF-8) reaches every other program, and text that another
// program copied comes back the same way. Other names are clipboards of this process only.
//
// Use: Lock() (which fetches what the clipboard holds now), then read Data() or Clear() it, add
// to it and Commit(); Unlock(). What is not committed is dropped at the next Lock() or Revert().
// Lock() nests per thread; only the outermost Lock() fetches.
#ifndef CLIPBOARD_H
#define CLIPBOARD_H

#include <Locker.h>
#include <Message.h>

#include <string>

class BClipboard {
public:
	// transient is accepted for compatibility.
	explicit BClipboard(const char* name, bool transient = false);
	virtual ~BClipboard();

	BClipboard(const BClipboard&) = delete;
	BClipboard& operator=(const BClipboard&) = delete;

	const char* Name() const { return fName.c_str(); }

	bool Lock();
	void Unlock();
	bool IsLocked() const;

	// With the lock held (B_NOT_ALLOWED otherwise). Clear() empties Data(); Commit() makes
	// Data() what the clipboard holds, and with failIfChanged fails (B_ERROR) when another
	// program (or another BClipboard of the same name) changed its text since Lock(); Revert()
	// fetches it again, dropping what was not committed.
	status_t Clear();
	status_t Commit();
	status_t Commit(bool failIfChanged);
	status_t Revert();

	// The data, while the calling thread holds the lock; NULL otherwise.
	BMessage* Data() const;

private:
	// Reads the clipboard's data into fData.
	status_t Fetch();

	std::string fName;
	BLocker fLock;
	mutable BMessage fData;
	// The system clipboard's text as fetched, to tell whether another program changed it.
	std::string fFetchedText;
};

// The system clipboard. It lives as long as the process.
extern BClipboard* be_clipboard;

#endif
