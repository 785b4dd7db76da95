/*
 * Opens a menu at a screen point and acts on the choice, which reaches a callback as an item
 * index. An asynchronous Go() returns at once and leaves the marking, invoking and optional
 * self-deletion to that callback. A synchronous one blocks on a condition variable until the
 * callback reports, then does the marking or invoking itself.
 */
#include <PopUpMenu.h>

#include <MenuItem.h>
#include <Window.h>

#include <condition_variable>
#include <memory>
#include <mutex>

BPopUpMenu::BPopUpMenu(const char* name, bool radioMode, bool labelFromMarked,
	menu_layout layout)
	:
	BMenu(name, layout)
{
	SetRadioMode(radioMode);
	SetLabelFromMarked(labelFromMarked);
}

BPopUpMenu::~BPopUpMenu() = default;

BMenuItem* BPopUpMenu::Go(BPoint where, bool deliversMessage, bool openAnyway, bool async)
{
	if (CountItems() == 0 && !openAnyway)
		return nullptr;
	BWindow* caller = dynamic_cast<BWindow*>(BLooper::LooperForThread(find_thread(nullptr)));
	const BMessenger opener = caller != nullptr ? BMessenger(nullptr, caller) : BMessenger();
	if (async) {
		// Copied now, so a later SetAsyncAutoDestruct() does not affect this opening.
		const bool autoDestruct = fAutoDestruct;
		ShowContextMenu(where, opener,
			[this, deliversMessage, autoDestruct](int32 chosen, bool gone) {
				// Must stay ahead of every use of this.
				if (gone)
					return;
				if (BMenuItem* item = ItemAt(chosen)) {
					if (deliversMessage)
						item->Invoke();
					else if (IsRadioMode())
						item->SetMarked(true);
				}
				if (autoDestruct)
					delete this;
			});
		return nullptr;
	}

	struct Result {
		std::mutex lock;
		std::condition_variable closed;
		bool done = false;
		bool gone = false;
		int32 chosen = -1;
	};
	// Shared with the callback, which may still be inside notify_all() when the waiter wakes and
	// returns.
	std::shared_ptr<Result> result = std::make_shared<Result>();
	const status_t status = ShowContextMenu(where, opener,
		[result](int32 chosen, bool gone) {
			std::lock_guard guard(result->lock);
			result->done = true;
			result->gone = gone;
			result->chosen = chosen;
			result->closed.notify_all();
		});
	if (status != B_OK)
		return nullptr;
	// Other threads may draw into the caller's window while it waits.
	int32 locks = 0;
	if (caller != nullptr && caller->IsLocked()) {
		// Locks nest: a caller holding two needs two Unlock() calls here and two Lock() calls
		// after the wait.
		locks = caller->CountLocks();
		for (int32 i = 0; i < locks; i++)
			caller->Unlock();
	}
	{
		std::unique_lock guard(result->lock);
		// Testing done also covers a callback that ran before this wait began.
		result->closed.wait(guard, [&result] { return result->done; });
	}
	for (int32 i = 0; i < locks; i++)
		caller->Lock();
	if (result->gone)
		return nullptr;
	BMenuItem* item = ItemAt(result->chosen);
	if (item != nullptr) {
		if (deliversMessage)
			item->Invoke();
		else if (IsRadioMode())
			item->SetMarked(true);
	}
	return item;
}

void BPopUpMenu::SetAsyncAutoDestruct(bool on)
{
	fAutoDestruct = on;
}

bool BPopUpMenu::AsyncAutoDestruct() const
{
	return fAutoDestruct;
}
