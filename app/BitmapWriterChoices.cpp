// The preview's context menu and the choices it sends: where a picture is placed in the frame,
// and how long each picture shows.
#include "BitmapWriter.h"

#include "AppWindow.h"
#include "PreviewMenu.h"
#include "RenderChoices.h"

#include <Message.h>

void BitmapWriter::BuildPreviewMenu()
{
	mPreviewMenu = new PreviewMenu();
	mPreviewMenu->SetTargetForItems(this);
	if (mWindowMessenger.LockTarget()) {
		mWindow->SetPreviewMenu(mBitmapView, mPreviewMenu);
		mWindow->Unlock();
	} else {
		delete mPreviewMenu;
		mPreviewMenu = NULL;
	}
}

void BitmapWriter::SetPlacement(BMessage* msg)
{
	int32 placement;
	if (msg->FindInt32(MSG_PLACEMENT_DATA, &placement) != B_OK || !IsPlacement(placement))
		return;
	mPlacement = placement;
	MarkChoices();
	// The picture on show is placed anew, as the movie will have it now.
	if (mPreviewPath.Length() > 0)
		ShowPicture(BString(mPreviewPath));
}

void BitmapWriter::SetHold(BMessage* msg)
{
	float seconds;
	if (msg->FindFloat(MSG_HOLD_DATA, &seconds) != B_OK || !IsHold(seconds))
		return;
	mHoldSeconds = seconds;
	MarkChoices();
}

void BitmapWriter::MarkChoices()
{
	if (mPreviewMenu == NULL || !mWindowMessenger.LockTarget())
		return;
	mPreviewMenu->SetChoices(mPlacement, mHoldSeconds);
	mWindow->Unlock();
}
