// The preview of an invoked picture-list entry.
#include "BitmapWriter.h"

#include <DDListView.h>

#include <Bitmap.h>
#include <String.h>
#include <StringItem.h>
#include <TranslationUtils.h>
#include <Window.h>

void BitmapWriter::DisplayBitmap()
{
	BWindow* window = mBitmapView->Window();
	if (window == NULL || !window->Lock())
		return;
	BStringItem* item = dynamic_cast<BStringItem*>(
		mListView->ItemAt(mListView->CurrentSelection(0)));
	if (item == NULL) {
		window->Unlock();
		return;
	}
	const BString path(item->Text());
	window->Unlock();

	BBitmap* picture = BTranslationUtils::GetBitmap(path.String(), NULL);
	if (picture == NULL)
		return;

	if (window->Lock()) {
		mBitmapView->SetViewBitmap(picture, picture->Bounds(), mBitmapView->Bounds(), 0, 0);
		mBitmapView->Invalidate(mBitmapView->Bounds());
		window->Unlock();
	}
	delete picture;
}
