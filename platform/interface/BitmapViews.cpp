// The views part of BBitmap: views that draw into the bitmap's memory.
#include <Bitmap.h>

#include <View.h>

#include <algorithm>
#include <cstring>

// A refused view is not reported and stays the caller's. An accepted one is listed and attached
// before CallAttached() runs.
void BBitmap::AddChild(BView* view)
{
	if (view == nullptr || (fFlags & B_BITMAP_ACCEPTS_VIEWS) == 0 || !IsValid()
		|| view->Parent() != nullptr || view->Window() != nullptr || view->fBitmapOwner != nullptr)
		return;
	fChildren.push_back(view);
	view->Attach(nullptr, this);
	view->CallAttached();
}

// Detaches without deleting, so the view is the caller's again; the destructor relies on this and
// deletes it afterwards.
bool BBitmap::RemoveChild(BView* view)
{
	auto position = std::find(fChildren.begin(), fChildren.end(), view);
	if (view == nullptr || position == fChildren.end())
		return false;
	view->CallDetached();
	view->Attach(nullptr, nullptr);
	fChildren.erase(position);
	return true;
}

BView* BBitmap::ChildAt(int32 index) const
{
	if (index < 0 || index >= CountChildren())
		return nullptr;
	return fChildren[size_t(index)];
}

// Children are asked in the order they were added, so the first match wins.
BView* BBitmap::FindView(const char* name) const
{
	for (BView* child : fChildren) {
		if (BView* found = child->FindView(name))
			return found;
	}
	return nullptr;
}

// Goes backwards because later children lie in front. Only direct children are tested, and hidden
// ones are passed over.
BView* BBitmap::FindView(BPoint point) const
{
	for (auto child = fChildren.rbegin(); child != fChildren.rend(); ++child) {
		if (!(*child)->IsHidden() && (*child)->Frame().Contains(point))
			return *child;
	}
	return nullptr;
}

bool BBitmap::Lock()
{
	return fViewLock.Lock();
}

void BBitmap::Unlock()
{
	fViewLock.Unlock();
}

bool BBitmap::IsLocked() const
{
	return fViewLock.IsLocked();
}
