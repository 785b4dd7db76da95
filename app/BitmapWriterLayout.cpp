// The main window and every view in it.
#include "BitmapWriter.h"

#include "AppWindow.h"

#include <DDListView.h>

#include <Box.h>
#include <Button.h>
#include <MenuBar.h>
#include <MenuField.h>
#include <PopUpMenu.h>
#include <ScrollView.h>
#include <Slider.h>
#include <StatusBar.h>
#include <TextControl.h>
#include <TextView.h>

namespace {

// Number fields take digits only: every ASCII code outside '0' to '9' is refused.
void AllowDigitsOnly(BTextControl* control)
{
	BTextView* text = control->TextView();
	// This loop refuses codes 0 to 47 and the next one 58 to 127, which leaves 48 to 57, the
	// digits.
	for (uint32 code = 0; code < '0'; code++)
		text->DisallowChar(code);
	for (uint32 code = '9' + 1; code < 128; code++)
		text->DisallowChar(code);
}

}  // namespace

// Adds each view to its parent from the outside in. SetUpFormat() must have run before, since the
// codec menu is built from mFormat.
void BitmapWriter::BuildWindow()
{
	mWindow = new Window(BRect(50, 50, 748, 459), "Frameloom", B_TITLED_WINDOW,
		B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_ASYNCHRONOUS_CONTROLS, B_CURRENT_WORKSPACE);
	// Must be set before BuildPreviewMenu(), which locks the window through it and deletes the new
	// menu when that fails.
	mWindowMessenger = BMessenger(mWindow);

	mBackgroundView = new BView(mWindow->Bounds(), "background view", B_FOLLOW_ALL,
		B_WILL_DRAW);
	mBackgroundView->SetViewColor(kViewGray);
	mWindow->AddChild(mBackgroundView);

	// The current picture, top left.
	mPreviewBox = new BBox(BRect(10, 10, 349, 279), "preview", B_FOLLOW_ALL, B_WILL_DRAW);
	mPreviewBox->SetLabel("Current Picture");
	mBackgroundView->AddChild(mPreviewBox);

	mFrameBox = new BBox(BRect(9, 19, 329, 259), "frame", B_FOLLOW_ALL, B_WILL_DRAW);
	mPreviewBox->AddChild(mFrameBox);

	// A BRect includes both its edges, so 1 to 320 by 1 to 240 is 320 by 240 pixels.
	mBitmapView = new BView(BRect(1, 1, 320, 240), "bitmap view", B_FOLLOW_ALL, B_WILL_DRAW);
	mBitmapView->SetViewColor(kViewGray);
	mFrameBox->AddChild(mBitmapView);

	// The movie's format, below the picture.
	mFormatBox = new BBox(BRect(10, 289, 349, 399), "Format Settings", B_FOLLOW_ALL,
		B_WILL_DRAW);
	mFormatBox->SetLabel("Movie Format");
	mBackgroundView->AddChild(mFormatBox);

	// Also sets mFamily to the first family listed, so it has to come before
	// BuildCodecMenu(mFamily).
	BPopUpMenu* formatMenu = BuildFormatMenu();
	mFormatField = new BMenuField(BRect(10, 20, 164.5, 40), "format", "Format:", formatMenu,
		B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
	mFormatField->SetDivider(mFormatField->Divider() - 30);
	mFormatBox->AddChild(mFormatField);
	if (formatMenu != NULL)
		formatMenu->SetTargetForItems(this);
	mFormatField->MenuBar()->SetTargetForItems(this);

	// The field needs a menu to be made with; BuildCodecMenu() then empties the field's menu bar
	// and puts in a menu of its own.
	mCodecMenu = new BPopUpMenu("Codec Menu", true, true, B_ITEMS_IN_COLUMN);
	mCodecField = new BMenuField(BRect(10, 50, 164.5, 70), "codec", "Codec:", mCodecMenu,
		B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
	// Works on mCodecField's menu bar, so the field must exist by now. It prints an error line and
	// ends the program when no file format has this family.
	BuildCodecMenu(mFamily);
	mCodecField->SetDivider(mCodecField->Divider() - 30);
	mFormatBox->AddChild(mCodecField);

	// With a NULL message, an edit starts nothing by itself: ShowPicture() and CreateMovie() read
	// the text of this and the next two fields when they need it.
	mWidthControl = new BTextControl(BRect(10, 80, 108, 100), "format width", "Width:", "768",
		NULL, B_FOLLOW_NONE, B_WILL_DRAW | B_NAVIGABLE);
	mWidthControl->SetDivider(mWidthControl->Divider() - 5);
	mWidthControl->SetTarget(this, NULL);
	mFormatBox->AddChild(mWidthControl);
	AllowDigitsOnly(mWidthControl);

	mHeightControl = new BTextControl(BRect(118, 80, 221, 100), "format height", "Height:",
		"576", NULL, B_FOLLOW_NONE, B_WILL_DRAW | B_NAVIGABLE);
	mHeightControl->SetDivider(mHeightControl->Divider() - 5);
	mHeightControl->SetTarget(this, NULL);
	mFormatBox->AddChild(mHeightControl);
	AllowDigitsOnly(mHeightControl);

	mFpsControl = new BTextControl(BRect(231, 80, 329, 100), "fps", "FPS:", "25", NULL,
		B_FOLLOW_NONE, B_WILL_DRAW | B_NAVIGABLE);
	mFpsControl->SetDivider(mFpsControl->Divider() - 10);
	mFpsControl->SetTarget(this, NULL);
	mFormatBox->AddChild(mFpsControl);
	AllowDigitsOnly(mFpsControl);

	// WriteFile() divides the value by 100.0, so the starting 80 becomes a quality of 0.8 and the
	// lowest setting 0.01.
	mQualitySlider = new BSlider(BRect(174.5, 20, 329, 70), "Quality", "Quality", NULL, 1, 100,
		B_TRIANGLE_THUMB, B_FOLLOW_ALL, B_WILL_DRAW | B_NAVIGABLE | B_FRAME_EVENTS);
	mQualitySlider->SetLimitLabels("1%", "100%");
	mQualitySlider->SetHashMarks(B_HASH_MARKS_BOTTOM);
	mQualitySlider->SetHashMarkCount(10);
	mQualitySlider->SetValue(80);
	mQualitySlider->SetTarget(this, NULL);
	mFormatBox->AddChild(mQualitySlider);

	// The picture list, top right.
	mListBox = new BBox(BRect(359, 10, 689, 279), "list", B_FOLLOW_ALL, B_WILL_DRAW);
	mListBox->SetLabel("Picture List");
	mBackgroundView->AddChild(mListBox);

	mListView = new DDListView(BRect(10, 20, 304, 243), "list view", B_MULTIPLE_SELECTION_LIST,
		B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE | B_FRAME_EVENTS);
	// No target is set here, so the message goes to the window, whose MessageReceived() posts
	// MSG_DISPLAY_BITMAP to the application.
	mListView->SetInvocationMessage(new BMessage(MSG_INVOKE_ITEM));
	// The scroll view takes the list view as its child, so the list view is not added to the box
	// itself.
	mListBox->AddChild(new BScrollView("scroll view", mListView, B_FOLLOW_ALL, 0, true, true,
		B_FANCY_BORDER));

	// The movie's file and the button that makes it, below the list.
	mOutputBox = new BBox(BRect(359, 289, 689, 399), "Movie Output", B_FOLLOW_ALL,
		B_WILL_DRAW);
	mOutputBox->SetLabel("Movie Output");
	mBackgroundView->AddChild(mOutputBox);

	mFilenameControl = new BTextControl(BRect(10, 20, 320, 40), "filename", "Output File:",
		"/boot/home/test.avi", NULL, B_FOLLOW_NONE, B_WILL_DRAW | B_NAVIGABLE);
	mFilenameControl->SetDivider(mFilenameControl->Divider() - 90);
	mFilenameControl->SetTarget(this, NULL);
	mOutputBox->AddChild(mFilenameControl);

	// WriteFile() sets the maximum to the number of pictures and adds 1.0 for each frame written:
	// with 8 pictures, each one moves the bar by an eighth.
	mStatus = new BStatusBar(BRect(10, 68, 160, 88), "mStatus", "Progress:", NULL);
	mOutputBox->AddChild(mStatus);

	mCreateButton = new BButton(BRect(170, 68, 320, 100), "go", "Create Movie",
		new BMessage(MSG_WRITE_FILE), B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
	mOutputBox->AddChild(mCreateButton);
	// The application is the target, not the window, so CreateMovie() runs in the application's
	// thread.
	mCreateButton->SetTarget(this, NULL);

	// The preview's context menu is there before the window can take a click.
	BuildPreviewMenu();
	// From here on the window runs its own thread, and this one must lock it before touching a
	// view.
	mWindow->Show();
}
