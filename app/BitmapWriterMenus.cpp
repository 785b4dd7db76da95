// The format and codec menus, and the choices made in them.
#include "BitmapWriter.h"

#include "AppWindow.h"
#include "ErrorLine.h"

#include <MenuBar.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <PopUpMenu.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The type of the codec record in a MSG_CODEC message.
const type_code kCodecDataType = 'DATA';

}  // namespace

BPopUpMenu* BitmapWriter::BuildFormatMenu()
{
	BPopUpMenu* menu = NULL;
	int32 cookie = 0;
	media_file_format format;
	while (get_next_file_format(&cookie, &format) == B_OK) {
		if ((format.capabilities & media_file_format::B_KNOWS_ENCODED_VIDEO) == 0)
			continue;
		BMessage* msg = new BMessage(MSG_FILE_FORMAT);
		msg->AddInt32(MSG_FAMILY_DATA, format.family);
		BMenuItem* item = new BMenuItem(format.pretty_name, msg);
		if (menu == NULL) {
			mFamily = format.family;
			menu = new BPopUpMenu(format.pretty_name, true, true, B_ITEMS_IN_COLUMN);
			item->SetMarked(true);
		}
		menu->AddItem(item);
	}
	return menu;
}

status_t BitmapWriter::FindFileFormat(media_format_family family, media_file_format* format)
{
	int32 cookie = 0;
	status_t status;
	while ((status = get_next_file_format(&cookie, format)) == B_OK) {
		if (format->family == family)
			return B_OK;
	}
	return status;
}

void BitmapWriter::BuildCodecMenu(media_format_family family)
{
	mWindow->BeginViewTransaction();

	const int32 saved = mCodec.id;
	mCodec.id = -2;

	media_file_format format;
	if (FindFileFormat(family, &format) != B_OK) {
		PrintErrorLine("couldn't find current media format family");
		exit(1);
	}

	BMenuBar* bar = mCodecField->MenuBar();
	while (bar->CountItems() > 0)
		delete bar->RemoveItem(int32(0));

	BPopUpMenu* menu = NULL;
	media_codec_info first;
	media_codec_info info;
	media_format encoded;
	int32 cookie = 0;
	while (get_next_encoder(&cookie, &format, &mFormat, &encoded, &info) == B_OK) {
		BMessage* msg = new BMessage(MSG_CODEC);
		msg->AddData(MSG_CODEC_DATA, kCodecDataType, &info, sizeof(info), true);
		BMenuItem* item = new BMenuItem(info.pretty_name, msg);
		if (menu == NULL) {
			first = info;
			menu = new BPopUpMenu(info.pretty_name, true, true, B_ITEMS_IN_COLUMN);
		}
		menu->AddItem(item);
		if (info.id == saved) {
			mCodec = info;
			item->SetMarked(true);
		}
	}

	if (menu == NULL) {
		// The family offers no encoder for our frames: the field says so, its menu is empty
		// and a movie cannot be opened until another format is chosen.
		menu = new BPopUpMenu("No Codec", true, true, B_ITEMS_IN_COLUMN);
	} else if (mCodec.id == -2) {
		mCodec = first;
		menu->ItemAt(0)->SetMarked(true);
	}

	bar->AddItem(menu);
	menu->SetTargetForItems(this);

	mWindow->EndViewTransaction();
}

void BitmapWriter::ChooseFormat(BMessage* msg)
{
	int32 family = 0;
	msg->FindInt32(MSG_FAMILY_DATA, &family);
	if (family == mFamily)
		return;
	mFamily = media_format_family(family);
	if (mWindowMessenger.LockTarget()) {
		BuildCodecMenu(mFamily);
		mWindow->Unlock();
	}
}

void BitmapWriter::ChooseCodec(BMessage* msg)
{
	const void* data = NULL;
	ssize_t size = 0;
	if (msg->FindData(MSG_CODEC_DATA, kCodecDataType, &data, &size) != B_OK
		|| size != ssize_t(sizeof(media_codec_info)))
		return;
	// The record in the message need not be aligned: copy it before reading its id.
	media_codec_info chosen;
	memcpy(&chosen, data, sizeof(chosen));
	if (chosen.id != mCodec.id)
		mCodec = chosen;
}
