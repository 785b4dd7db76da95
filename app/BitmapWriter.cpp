/*
 * Creates the application's state and sends each message from the window's controls on to the
 * method that does the work. ReadyToRun() fills in the raw-video format before it builds the
 * window, because building the codec menu asks for the encoders that accept that format.
 */
#include "BitmapWriter.h"

#include "AppWindow.h"
#include "RenderChoices.h"

#include <BitmapMovie.h>

#include <cstring>

const char* MSG_FAMILY_DATA = "BW:family";
const char* MSG_CODEC_DATA = "BW:codec";

const rgb_color kViewGray = {216, 216, 216, 255};

BitmapWriter::BitmapWriter(const char* signature)
	: BApplication(signature),
	  mMovie(NULL),
	  mWindow(NULL),
	  mBitmapView(NULL),
	  mBackgroundView(NULL),
	  mFormatBox(NULL),
	  mPreviewBox(NULL),
	  mFrameBox(NULL),
	  mListBox(NULL),
	  mOutputBox(NULL),
	  mStatus(NULL),
	  mCreateButton(NULL),
	  mFormatField(NULL),
	  mCodecField(NULL),
	  mCodecMenu(NULL),
	  mQualitySlider(NULL),
	  mListView(NULL),
	  mWidthControl(NULL),
	  mHeightControl(NULL),
	  mFpsControl(NULL),
	  mFilenameControl(NULL),
	  mFormat(),
	  // No family is chosen until the format menu is built; none has this one.
	  mFamily(B_ANY_FORMAT_FAMILY),
	  mCodec(),
	  mPlacement(kPlaceStretch),
	  mHoldSeconds(0.0f),
	  mPreviewMenu(NULL)
{
	// No codec is chosen yet: BuildCodecMenu() looks for this id among the encoders and takes the
	// first one when none matches.
	mCodec.id = -1;
}

BitmapWriter::~BitmapWriter()
{
	// Still NULL if ReadyToRun() never ran, and deleting NULL does nothing.
	delete mMovie;
}

void BitmapWriter::MessageReceived(BMessage* msg)
{
	switch (msg->what) {
		case MSG_FILE_FORMAT:
			ChooseFormat(msg);
			break;
		case MSG_CODEC:
			ChooseCodec(msg);
			break;
		case MSG_WRITE_FILE:
			CreateMovie();
			break;
		case MSG_DISPLAY_BITMAP:
			DisplayBitmap();
			break;
		case MSG_SET_PLACEMENT:
			SetPlacement(msg);
			break;
		case MSG_SET_HOLD:
			SetHold(msg);
			break;
		default:
			BApplication::MessageReceived(msg);
			break;
	}
}

void BitmapWriter::ReadyToRun()
{
	SetUpFormat();
	BuildWindow();
}

void BitmapWriter::SetUpFormat()
{
	mMovie = new BitmapMovie(320, 240, B_RGB32);

	memset(&mFormat, 0, sizeof(mFormat));
	mFormat.type = B_MEDIA_RAW_VIDEO;
	media_raw_video_format& video = mFormat.u.raw_video;
	video.display.line_width = uint32(mMovie->mWidth);
	video.display.line_count = uint32(mMovie->mHeight);
	// Lines count from zero, so a line_count of 240 gives 239.
	video.last_active = video.display.line_count - 1;
	video.display.format = mMovie->mColorSpace;
	// The row length is not known yet; CreateMovie() stores the frame bitmap's own here.
	video.display.bytes_per_row = 0;
	video.interlace = 1;
	video.field_rate = 25.0;
	video.pixel_width_aspect = 1;
	video.pixel_height_aspect = 1;
}
