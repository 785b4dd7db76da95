// BitmapWriter: the Frameloom application object. It owns the movie writer and every piece of
// state, builds the one window, and does the work the window's controls ask for on its own
// (the main) thread: the format and codec menus, the preview of a picture, and the rendering of
// a movie from the picture list.
#ifndef BITMAP_WRITER_H
#define BITMAP_WRITER_H

#include <Application.h>
#include <GraphicsDefs.h>
#include <MediaDefs.h>
#include <MediaFormats.h>
#include <Messenger.h>
#include <String.h>

class BBitmap;
class BBox;
class BButton;
class BList;
class BMenuField;
class BPopUpMenu;
class BSlider;
class BStatusBar;
class BTextControl;
class BView;
class BitmapMovie;
class DDListView;
class PreviewMenu;
class Window;

// Message codes.
const uint32 MSG_FILE_FORMAT = 'Ffmt';
const uint32 MSG_CODEC = 'Codc';
const uint32 MSG_WRITE_FILE = 'Wrfl';
const uint32 MSG_INVOKE_ITEM = 'invi';
const uint32 MSG_DISPLAY_BITMAP = 'dpbm';

// Field names.
extern const char* MSG_FAMILY_DATA;
extern const char* MSG_CODEC_DATA;

// The gray of the window's panels.
extern const rgb_color kViewGray;

class BitmapWriter : public BApplication {
public:
	BitmapWriter(const char* signature);
	virtual ~BitmapWriter();

	virtual void MessageReceived(BMessage* msg);
	virtual void ReadyToRun();

private:
	// The first file format of family, as the menus and the render find it.
	static status_t FindFileFormat(media_format_family family, media_file_format* format);
	void BuildCodecMenu(media_format_family family);
	status_t WriteFile(media_format_family family, media_codec_info& codec,
		const char* filename, const BList* paths, BBitmap* frame);
	// The raw-video format every encoder and track is asked for, from the movie writer's size.
	void SetUpFormat();
	// The window and its views, shown at the end.
	void BuildWindow();
	// The format pop-up, listing every format that can carry video (NULL when none can).
	BPopUpMenu* BuildFormatMenu();
	void SetControlsEnabled(bool enabled);
	void CreateMovie();
	void ChooseFormat(BMessage* msg);
	void ChooseCodec(BMessage* msg);
	void DisplayBitmap();
	// Shows the picture at path in the preview, placed as the movie's frame will have it.
	void ShowPicture(const BString& path);
	// Where in the preview a frame of video's size is shown (the window locked).
	BRect PreviewFrame(const media_raw_video_format& video) const;
	// The preview's context menu, and the choices it sends (RenderChoices.h).
	void BuildPreviewMenu();
	void SetPlacement(BMessage* msg);
	void SetHold(BMessage* msg);
	void MarkChoices();

	BitmapMovie* mMovie;
	Window* mWindow;
	// The window, for locking it from this thread: the user may close it while the application
	// is busy, and then it and its views are gone; locking through the messenger then fails.
	BMessenger mWindowMessenger;
	BView* mBitmapView;
	BView* mBackgroundView;
	BBox* mFormatBox;
	BBox* mPreviewBox;
	BBox* mFrameBox;
	BBox* mListBox;
	BBox* mOutputBox;
	BStatusBar* mStatus;
	BButton* mCreateButton;
	BMenuField* mFormatField;
	BMenuField* mCodecField;
	BPopUpMenu* mCodecMenu;
	BSlider* mQualitySlider;
	DDListView* mListView;
	BTextControl* mWidthControl;
	BTextControl* mHeightControl;
	BTextControl* mFpsControl;
	BTextControl* mFilenameControl;
	media_format mFormat;
	media_format_family mFamily;
	media_codec_info mCodec;
	// Where each picture is placed in the frame and how long it shows; kept for the run.
	int32 mPlacement;
	float mHoldSeconds;
	// The picture the preview shows, shown again when the placement changes; empty while it
	// shows anything else (a render's last frame, or nothing).
	BString mPreviewPath;
	PreviewMenu* mPreviewMenu;
};

#endif
