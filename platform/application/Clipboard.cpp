/*
 * Edits a working copy of a clipboard's message, filled by the outermost Lock() and published by
 * Commit(). Committed messages sit in a process-wide table by name, so objects with the same name
 * share them. The system clipboard also exchanges its text with the installed provider, and the
 * committed message's other fields return only while the provider's text still matches.
 */
#include <Clipboard.h>

#include <ClipboardProvider.h>
#include <TypeConstants.h>

#include <map>
#include <mutex>
#include <new>

namespace {

constexpr const char* kSystemName = "system";
constexpr const char* kTextType = "text/plain";

// What each clipboard of this process holds, by name: for the system clipboard, the data last
// committed from here (the desktop's text is the provider's).
struct Stores {
	std::mutex lock;
	std::map<std::string, BMessage> data;
};

Stores& TheStores()
{
	// Never destroyed: be_clipboard lives as long as the process, and so does its data.
	static Stores* stores = new Stores;
	return *stores;
}

std::string TextOf(const BMessage& message)
{
	const void* data = nullptr;
	ssize_t size = 0;
	// Missing text and empty text both give an empty string, so the comparisons below treat them
	// alike.
	if (message.FindData(kTextType, B_MIME_TYPE, &data, &size) != B_OK || data == nullptr)
		return std::string();
	return std::string(static_cast<const char*>(data), size_t(size));
}

}  // namespace

BClipboard* be_clipboard = new BClipboard(kSystemName);

BClipboard::BClipboard(const char* name, bool)
	:
	fName(name != nullptr ? name : kSystemName),
	fLock("clipboard")
{
}

BClipboard::~BClipboard() = default;

bool BClipboard::Lock()
{
	if (!fLock.Lock())
		return false;
	// A nested Lock() must not fetch, or it would discard the outer caller's uncommitted edits. A
	// failed fetch still leaves the lock held and Data() empty.
	if (fLock.CountLocks() == 1)
		Fetch();
	return true;
}

void BClipboard::Unlock()
{
	fLock.Unlock();
}

bool BClipboard::IsLocked() const
{
	return fLock.IsLocked();
}

BMessage* BClipboard::Data() const
{
	return IsLocked() ? &fData : nullptr;
}

status_t BClipboard::Clear()
{
	if (!IsLocked())
		return B_NOT_ALLOWED;
	return fData.MakeEmpty();
}

status_t BClipboard::Revert()
{
	if (!IsLocked())
		return B_NOT_ALLOWED;
	return Fetch();
}

status_t BClipboard::Fetch()
{
	Stores& stores = TheStores();
	BMessage stored;
	{
		std::lock_guard guard(stores.lock);
		auto found = stores.data.find(fName);
		if (found != stores.data.end())
			stored = found->second;
	}
	fData.MakeEmpty();
	fFetchedText.clear();
	if (fName != kSystemName) {
		fData = stored;
		fFetchedText = TextOf(stored);
		return B_OK;
	}
	std::string text;
	bool desktop = false;
	// Without a provider the call also returns B_OK, so desktop tells that case apart from a
	// provider whose clipboard is empty.
	status_t status = ClipboardProvider::WithInstalled([&](ClipboardProvider* provider) -> status_t {
		if (provider == nullptr)
			return B_OK;
		desktop = true;
		return provider->GetText(&text);
	});
	if (!desktop) {
		fData = stored;
		fFetchedText = TextOf(stored);
		return B_OK;
	}
	if (status != B_OK)
		return status;
	// After committing "abc" with extra fields, fetching "abc" restores the whole message, while
	// fetching "xyz" yields a message holding only that text.
	fFetchedText = text;
	// Still the text committed from here: the rest of that data comes with it.
	if (!text.empty() && TextOf(stored) == text) {
		fData = stored;
		return B_OK;
	}
	if (text.empty())
		return B_OK;
	return fData.AddData(kTextType, B_MIME_TYPE, text.data(), ssize_t(text.size()), false);
}

status_t BClipboard::Commit()
{
	return Commit(false);
}

status_t BClipboard::Commit(bool failIfChanged)
{
	if (!IsLocked())
		return B_NOT_ALLOWED;
	Stores& stores = TheStores();
	auto storedText = [&] {
		std::lock_guard guard(stores.lock);
		auto found = stores.data.find(fName);
		return found != stores.data.end() ? TextOf(found->second) : std::string();
	};
	const std::string text = TextOf(fData);
	// The provider lock is taken first and the store lock inside it. Fetch() releases the store
	// lock before it asks the provider, so the two are not nested in the opposite order.
	status_t status = ClipboardProvider::WithInstalled([&](ClipboardProvider* provider) -> status_t {
		if (fName != kSystemName || provider == nullptr) {
			if (failIfChanged && storedText() != fFetchedText)
				return B_ERROR;
			return B_OK;
		}
		if (failIfChanged) {
			std::string now;
			if (provider->GetText(&now) == B_OK && now != fFetchedText)
				return B_ERROR;
		}
		return provider->SetText(text);
	});
	if (status != B_OK)
		return status;
	// Now the baseline for a second Commit(true) under the same lock, which would otherwise take
	// this commit's own text for a foreign change.
	fFetchedText = text;
	try {
		std::lock_guard guard(stores.lock);
		stores.data[fName] = fData;
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	return B_OK;
}
