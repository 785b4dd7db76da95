// The preview of an invoked picture-list entry.
#include "BitmapWriter.h"

#include "AppWindow.h"

#include <DDListView.h>

#include <Bitmap.h>
#include <String.h>
#include <StringItem.h>
#include <TranslationUtils.h>
#include <Window.h>

void BitmapWriter::DisplayBitmap()
{
	// Through the window's messenger: when it was closed meanwhile, its views are gone and
	// locking it fails.
	if (!mWindowMessenger.LockTarget())
		return;
	BStringItem* item = dynamic_cast<BStringItem*>(
		mListView->ItemAt(mListView->CurrentSelection(0)));
	if (item == NULL) {
		mWindow->Unlock();
		return;
	}
	const BString path(item->Text());
	mWindow->Unlock();

	BBitmap* picture = BTranslationUtils::GetBitmap(path.String(), NULL);
	if (picture == NULL)
		return;

	if (mWindowMessenger.LockTarget()) {
		mBitmapView->SetViewBitmap(picture, picture->Bounds(), mBitmapView->Bounds(), 0, 0);
		mBitmapView->Invalidate(mBitmapView->Bounds());
		mWindow->Unlock();
	}
	delete picture;
}
