// "Create Movie": the command that freezes the window's controls, reads the frame size and rate,
// and the rendering loop that writes one key frame for every picture of the list, placed in the
// frame and held for as long as the preview's context menu says, until it is asked to stop.
#include "BitmapWriter.h"

#include "AppWindow.h"
#include "ErrorLine.h"
#include "FrameFormat.h"
#include "PicturePlacer.h"
#include "RenderChoices.h"
#include "RenderStop.h"

#include <BitmapMovie.h>
#include <DDListView.h>

#include <Bitmap.h>
#include <Button.h>
#include <Entry.h>
#include <Errors.h>
#include <List.h>
#include <MenuField.h>
#include <PictureReadAhead.h>
#include <Slider.h>
#include <StatusBar.h>
#include <StringItem.h>
#include <TextControl.h>
#include <TranslationUtils.h>

#include <cstdio>
#include <cstring>

namespace {

// Sent to the window after a render, for its answer only.
const uint32 kMsgCaughtUp = 'Cgup';

// Locks the window for the caller's block, through its messenger, never through one of its
// views: the user may have closed it while the application was busy, and its views went with
// it. Locking a window that is gone fails, and then no view may be touched.
void LockWindow(const BMessenger& window, bool* locked)
{
	*locked = window.LockTarget();
}

void UnlockWindow(BWindow* window, bool locked)
{
	if (locked)
		window->Unlock();
}

// Where the loop draws a picture into the frame, for the reading ahead to draw it so on the
// other cores; a placement that draws it twice draws it in the loop.
bool PlacePicture(BRect picture, BRect frame, BRect* source, BRect* destination, void* placer)
{
	const PicturePlacer* placement = static_cast<const PicturePlacer*>(placer);
	if (!placement->DrawsOnce())
		return false;
	*source = placement->Source(picture, frame);
	*destination = placement->Destination(picture, frame);
	return true;
}

}  // namespace

void BitmapWriter::SetControlsEnabled(bool enabled)
{
	mCreateButton->SetEnabled(enabled);
	mFormatField->SetEnabled(enabled);
	mCodecField->SetEnabled(enabled);
	mQualitySlider->SetEnabled(enabled);
	mListView->SetEnabled(enabled);
	mWidthControl->SetEnabled(enabled);
	mHeightControl->SetEnabled(enabled);
	mFpsControl->SetEnabled(enabled);
	mFilenameControl->SetEnabled(enabled);
}

void BitmapWriter::CreateMovie()
{
	RenderStop::Clear();
	// The preview shows the frames being written from now on.
	mPreviewPath = "";
	bool locked;
	LockWindow(mWindowMessenger, &locked);
	if (!locked)
		return;
	SetControlsEnabled(false);
	UnlockWindow(mWindow, locked);

	BList paths(20);

	// The locking of the whole render: the window stays locked from here until the movie is
	// closed, and every lock taken for a frame (the preview, the progress bar) nests inside this
	// one. That keeps the list's entries, whose texts the path list points into, as they are
	// until the last frame is written; the display still takes Escape and the close button,
	// which only ask the render to stop (RenderStop.h).
	if (mWindowMessenger.LockTarget()) {
		media_raw_video_format& video = mFormat.u.raw_video;
		SetFrameFormat(mWidthControl->Text(), mHeightControl->Text(), mFpsControl->Text(),
			video);
		const uint32 frameWidth = video.display.line_width;
		const uint32 frameHeight = video.display.line_count;

		for (int32 i = 0;; i++) {
			BStringItem* item = dynamic_cast<BStringItem*>(mListView->ItemAt(i));
			if (item == NULL)
				break;
			paths.AddItem(const_cast<char*>(item->Text()));
		}

		// Only its view draws into the frame; the movie only reads it. The platform may then
		// show a frame that is a copy of a picture drawn ahead from a copy of its own.
		BBitmap* frame = new BBitmap(BRect(0, 0, frameWidth - 1, frameHeight - 1),
			B_BITMAP_ACCEPTS_VIEWS | BPrivate::kBitmapChangedOnlyByViews, mMovie->mColorSpace,
			B_ANY_BYTES_PER_ROW, B_MAIN_SCREEN_ID);
		if (!frame->IsValid()) {
			PrintErrorLine("BBitmap is not valid");
		} else if (frame->Bits() == NULL) {
			PrintErrorLine("bitmap->Bits() returns NULL");
		} else {
			video.display.bytes_per_row = frame->BytesPerRow();
			if (!mMovie->mIsOpen) {
				mMovie->mWidth = frameWidth;
				mMovie->mHeight = frameHeight;
			}
			// Whatever goes wrong, the rendering has said so itself.
			WriteFile(mFamily, mCodec, mFilenameControl->Text(), &paths, frame);
		}

		mWindow->Unlock();
		delete frame;
	}

	// What was done in the window during the render waited in its queue. The window takes all
	// of it now, while the controls are still disabled, so that no click, drop or key made
	// while the window was frozen acts once they are enabled. The window answers that it does
	// not know the message, after all that came before it; or it has closed.
	BMessage caughtUp(kMsgCaughtUp);
	BMessage reply;
	mWindowMessenger.SendMessage(&caughtUp, &reply);

	LockWindow(mWindowMessenger, &locked);
	if (locked) {
		SetControlsEnabled(true);
		mStatus->Reset(NULL, NULL);
	}
	UnlockWindow(mWindow, locked);
}

status_t BitmapWriter::WriteFile(media_format_family family, media_codec_info& codec,
	const char* filename, const BList* paths, BBitmap* frame)
{
	entry_ref ref;
	status_t status = get_ref_for_path(filename, &ref);
	if (status != B_OK) {
		PrintErrorLine("get_ref_for_path(\"%s\") returned 0x%lx (%s)",
			EscapeControlCharacters(filename).String(), StatusCode(status), strerror(status));
		return status;
	}

	media_file_format fileFormat;
	status = FindFileFormat(family, &fileFormat);
	if (status != B_OK) {
		PrintErrorLine("unable to find given media format family");
		return status;
	}

	status = mMovie->CreateFile(ref, fileFormat, mFormat, codec, -1.0);
	if (status != B_OK) {
		PrintErrorLine("BitmapMovie::CreateFile() returned 0x%lx (%s)",
			StatusCode(status), strerror(status));
		return status;
	}

	mMovie->GetTrack()->SetQuality(mQualitySlider->Value() / 100.0);

	BView* view = new BView(frame->Bounds(), "bitmap view", B_FOLLOW_LEFT | B_FOLLOW_TOP,
		B_WILL_DRAW);
	view->SetPenSize(1.0);
	frame->AddChild(view);
	const BRect dst = frame->Bounds();
	const PicturePlacer placer(mPlacement);
	const int32 heldFrames = HeldFrames(mHoldSeconds, mFormat.u.raw_video.field_rate);

	// A placed frame is shown in its own shape, on the preview's gray.
	bool locked;
	LockWindow(mWindowMessenger, &locked);
	const BRect shown = locked ? PreviewFrame(mFormat.u.raw_video) : BRect();
	if (locked && shown != mBitmapView->Bounds()) {
		mBitmapView->SetHighColor(mBitmapView->ViewColor());
		mBitmapView->FillRect(mBitmapView->Bounds());
	}
	UnlockWindow(mWindow, locked);

	// The pictures are read ahead on the other cores, in the loop's order, and drawn as the
	// loop draws them, and as the preview shows them, while frames are drawn and written:
	// GetBitmap() below takes them from that reading.
	const int32 frameWidth = frame->Bounds().IntegerWidth() + 1;
	const int32 frameHeight = frame->Bounds().IntegerHeight() + 1;
	const int32 shownWidth = shown.IsValid() ? shown.IntegerWidth() + 1 : 0;
	const int32 shownHeight = shown.IsValid() ? shown.IntegerHeight() + 1 : 0;
	BPrivate::PictureReadAhead::Start(paths, frameWidth, frameHeight,
		BPrivate::PictureReadAhead::BudgetFor(frameWidth, frameHeight, shownWidth, shownHeight),
		PlacePicture, const_cast<PicturePlacer*>(&placer), shownWidth, shownHeight);
	mStatus->SetMaxValue(paths->CountItems());
	for (int32 i = 0; i < paths->CountItems(); i++) {
		// Asked to stop (Escape, the close button, a signal): no more frames.
		if (RenderStop::IsRequested())
			break;
		const char* path = static_cast<const char*>(paths->ItemAt(i));

		frame->Lock();
		BBitmap* picture = BTranslationUtils::GetBitmap(path, NULL);
		const bool loaded = picture != NULL;
		if (loaded) {
			placer.Draw(view, picture, dst);
			delete picture;
		}
		view->Sync();
		frame->Unlock();

		// A picture that cannot be read ends the movie before it: no frame stands for it.
		if (!loaded) {
			PrintErrorLine("unable to read picture \"%s\"",
				EscapeControlCharacters(path).String());
			status = B_NO_TRANSLATOR;
			break;
		}

		LockWindow(mWindowMessenger, &locked);
		mBitmapView->DrawBitmap(frame, shown);
		UnlockWindow(mWindow, locked);

		frame->LockBits(NULL);
		status = mMovie->WriteFrame(frame, true, heldFrames);
		frame->UnlockBits();
		if (status != B_OK) {
			PrintErrorLine("WriteFrame() returned 0x%lx (%s)", StatusCode(status),
				strerror(status));
			break;
		}

		mStatus->Update(1.0, NULL, NULL);
	}
	BPrivate::PictureReadAhead::Stop();

	frame->RemoveChild(view);
	delete view;

	LockWindow(mWindowMessenger, &locked);
	mBitmapView->SetViewBitmap(frame, frame->Bounds(), shown, 0, 0);
	mBitmapView->Invalidate(mBitmapView->Bounds());
	UnlockWindow(mWindow, locked);

	// A movie asked to stop, even during its last frame, is abandoned, in silence.
	if (RenderStop::IsRequested()) {
		mMovie->AbandonFile();
		return B_CANCELED;
	}

	const status_t closeStatus = mMovie->CloseFile();
	if (closeStatus != B_OK) {
		PrintErrorLine("BitmapMovie::CloseFile() returned 0x%lx (%s)",
			StatusCode(closeStatus), strerror(closeStatus));
	}
	return status != B_OK ? status : closeStatus;
}
