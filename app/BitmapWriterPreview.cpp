// The preview of an invoked picture-list entry: the picture stretched to the preview, or, in
// the other placements, placed as the movie's frame will have it, in the frame's shape.
#include "BitmapWriter.h"

#include "AppWindow.h"
#include "FrameFormat.h"
#include "PicturePlacer.h"
#include "RenderChoices.h"

#include <DDListView.h>

#include <Bitmap.h>
#include <String.h>
#include <StringItem.h>
#include <TextControl.h>
#include <TranslationUtils.h>
#include <Window.h>

#include <algorithm>
#include <cmath>

// Stretched, the frame fills the preview; placed otherwise, it keeps its shape, as large as fits,
// centred.
BRect BitmapWriter::PreviewFrame(const media_raw_video_format& video) const
{
	const BRect preview = mBitmapView->Bounds();
	if (mPlacement == kPlaceStretch)
		return preview;
	const float previewWidth = preview.Width() + 1;
	const float previewHeight = preview.Height() + 1;
	const float scale = std::min(previewWidth / video.display.line_width,
		previewHeight / video.display.line_count);
	const float width = std::max(std::round(video.display.line_width * scale), 1.0f);
	const float height = std::max(std::round(video.display.line_count * scale), 1.0f);
	const float left = preview.left + std::floor((previewWidth - width) / 2);
	const float top = preview.top + std::floor((previewHeight - height) / 2);
	return BRect(left, top, left + width - 1, top + height - 1);
}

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
	ShowPicture(path);
}

void BitmapWriter::ShowPicture(const BString& path)
{
	// The frame the movie would have now, for its shape.
	if (!mWindowMessenger.LockTarget())
		return;
	media_raw_video_format video = mFormat.u.raw_video;
	SetFrameFormat(mWidthControl->Text(), mHeightControl->Text(), mFpsControl->Text(), video);
	mWindow->Unlock();

	BBitmap* picture = BTranslationUtils::GetBitmap(path.String(), NULL);
	if (picture == NULL)
		return;

	// As the movie's frame will have it, drawn at the preview's size.
	BBitmap* placed = NULL;
	BRect placedRect;
	if (mPlacement != kPlaceStretch && mWindowMessenger.LockTarget()) {
		placedRect = PreviewFrame(video);
		mWindow->Unlock();
		placed = new BBitmap(placedRect.OffsetToCopy(0, 0), B_BITMAP_ACCEPTS_VIEWS,
			B_RGB32);
		if (placed->IsValid() && placed->Bits() != NULL) {
			BView* view = new BView(placed->Bounds(), "placed preview", B_FOLLOW_NONE,
				B_WILL_DRAW);
			placed->AddChild(view);
			placed->Lock();
			PicturePlacer(mPlacement).Draw(view, picture, placed->Bounds());
			view->Sync();
			placed->Unlock();
			placed->RemoveChild(view);
			delete view;
		} else {
			delete placed;
			placed = NULL;
		}
	}

	if (mWindowMessenger.LockTarget()) {
		if (placed != NULL) {
			mBitmapView->SetViewBitmap(placed, placed->Bounds(), placedRect, 0, 0);
		} else {
			mBitmapView->SetViewBitmap(picture, picture->Bounds(), mBitmapView->Bounds(), 0,
				0);
		}
		mBitmapView->Invalidate(mBitmapView->Bounds());
		mWindow->Unlock();
		mPreviewPath = path;
	}
	delete placed;
	delete picture;
}
