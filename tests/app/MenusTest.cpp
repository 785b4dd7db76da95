// The format and codec menus, on scripted media services that offer exactly the formats and
// encoders each case needs.
#include "AppHarness.h"

#include <BitmapWriter.h>

#include <MediaFormats.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <ScriptedMediaServices.h>

#include <string>
#include <vector>

namespace {

using Labels = std::vector<std::string>;

const uint32 kVideo = media_file_format::B_KNOWS_ENCODED_VIDEO
	| media_file_format::B_WRITABLE;

class Menus : public AppHarness {
protected:
	Menus()
	{
		using S = ScriptedMediaServices;
		// A and D are one family; B cannot carry video; E offers no encoder.
		fServices.AddFormat(S::MakeFormat(B_AVI_FORMAT_FAMILY, kVideo, "A"),
			{S::MakeCodec(7, "X"), S::MakeCodec(8, "Y")});
		fServices.AddFormat(S::MakeFormat(B_MPEG_FORMAT_FAMILY,
			media_file_format::B_KNOWS_ENCODED_AUDIO, "B"), {S::MakeCodec(1, "audio")});
		fServices.AddFormat(S::MakeFormat(B_QUICKTIME_FORMAT_FAMILY, kVideo, "C"),
			{S::MakeCodec(3, "P"), S::MakeCodec(7, "Q")});
		fServices.AddFormat(S::MakeFormat(B_AVI_FORMAT_FAMILY, kVideo, "D"),
			{S::MakeCodec(9, "Z")});
		fServices.AddFormat(S::MakeFormat(B_OGG_FORMAT_FAMILY, kVideo, "E"), {});
	}

	BMenuField* Field(const char* name) { return Find<BMenuField>(name); }

	Labels Items(const char* field)
	{
		Labels labels;
		Locked([&] {
			BMenu* menu = Field(field)->Menu();
			ASSERT_NE(menu, nullptr);
			for (int32 i = 0; i < menu->CountItems(); i++)
				labels.push_back(menu->ItemAt(i)->Label());
		});
		return labels;
	}

	std::string Marked(const char* field)
	{
		std::string label;
		Locked([&] {
			BMenuItem* marked = Field(field)->Menu()->FindMarked();
			label = marked != nullptr ? marked->Label() : "<none>";
		});
		return label;
	}

	std::string Shown(const char* field)
	{
		std::string label;
		Locked([&] { label = Field(field)->MenuItem()->Label(); });
		return label;
	}

	// Chooses an item as the menu does: marks it and sends its message to its target.
	void Choose(const char* field, const char* label)
	{
		Locked([&] {
			BMenuItem* item = Field(field)->Menu()->FindItem(label);
			ASSERT_NE(item, nullptr) << label;
			item->SetMarked(true);
			item->Invoke();
		});
		WaitForApp();
	}

	// Renders (an empty list) and gives the codec the movie was opened with.
	std::string RenderedCodec()
	{
		Type("filename", "/tmp/frameloom-menus-test.avi");
		CreateMovie();
		return fServices.LastCodec().pretty_name;
	}

	ScriptedMediaServices fServices;
};

TEST_F(Menus, TheFormatMenuListsTheFormatsThatCarryVideo)
{
	EXPECT_EQ(Items("format"), (Labels{"A", "C", "D", "E"}));
	EXPECT_EQ(Marked("format"), "A");
	EXPECT_EQ(Shown("format"), "A");
	EXPECT_EQ(Items("codec"), (Labels{"X", "Y"}));
	EXPECT_EQ(Marked("codec"), "X");
	EXPECT_EQ(Shown("codec"), "X");
}

TEST_F(Menus, TheCodecIsKeptByItsIdAcrossFamilies)
{
	// X (id 7) is chosen under A; C offers id 7 as Q: kept, and C's record is used.
	Choose("format", "C");
	EXPECT_EQ(Items("codec"), (Labels{"P", "Q"}));
	EXPECT_EQ(Marked("codec"), "Q");
	EXPECT_EQ(Shown("codec"), "Q");
	EXPECT_EQ(RenderedCodec(), "Q");

	// Back to A: id 7 is X again. Then Y (id 8), which C does not offer: C's first, P.
	Choose("format", "A");
	EXPECT_EQ(Marked("codec"), "X");
	Choose("codec", "Y");
	EXPECT_EQ(RenderedCodec(), "Y");
	Choose("format", "C");
	EXPECT_EQ(Marked("codec"), "P");
	EXPECT_EQ(RenderedCodec(), "P");
}

TEST_F(Menus, ACodecMessageWithTheChosenIdChangesNothing)
{
	media_codec_info other = ScriptedMediaServices::MakeCodec(7, "Other");
	BMessage msg(MSG_CODEC);
	msg.AddData(MSG_CODEC_DATA, 'DATA', &other, sizeof(other), true);
	be_app_messenger.SendMessage(&msg);
	// A record of another size is no codec at all.
	BMessage shortRecord(MSG_CODEC);
	const media_codec_info y = ScriptedMediaServices::MakeCodec(8, "Y");
	shortRecord.AddData(MSG_CODEC_DATA, 'DATA', &y, sizeof(y) - 4, true);
	be_app_messenger.SendMessage(&shortRecord);
	EXPECT_EQ(RenderedCodec(), "X");
}

TEST_F(Menus, TwoFormatsOfOneFamilyAreOneChoice)
{
	Choose("codec", "Y");
	Choose("format", "D");
	EXPECT_EQ(Items("codec"), (Labels{"X", "Y"})) << "A's encoders, the first of the family";
	EXPECT_EQ(Marked("codec"), "Y");
	EXPECT_EQ(RenderedCodec(), "Y");
	// Choosing the family again through C and back to D lists A's encoders too.
	Choose("format", "C");
	Choose("format", "D");
	EXPECT_EQ(Items("codec"), (Labels{"X", "Y"}));
}

TEST_F(Menus, EveryRebuildLeavesExactlyOnePopUp)
{
	for (const char* format : {"C", "A", "E", "C", "D"}) {
		Choose("format", format);
		Locked([&] { EXPECT_EQ(Field("codec")->MenuBar()->CountItems(), 1) << format; });
	}
}

TEST_F(Menus, AFamilyWithoutEncodersShowsThatThereIsNone)
{
	Choose("format", "E");
	EXPECT_EQ(Items("codec"), Labels{});
	EXPECT_EQ(Shown("codec"), "No Codec");
	// Back to a family with encoders: its first.
	Choose("format", "C");
	EXPECT_EQ(Marked("codec"), "P");
}

TEST(MenusWithoutVideo, NoFormatForVideoEndsTheProgramAtStart)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(
		{
			ScriptedMediaServices services;
			services.AddFormat(ScriptedMediaServices::MakeFormat(B_WAV_FORMAT_FAMILY,
				media_file_format::B_KNOWS_ENCODED_AUDIO, "sound only"));
			MemoryDisplay screen;
			screen.Install();
			BitmapWriter app("application/x-Frameloom");
			app.Run();
		},
		::testing::ExitedWithCode(1), "ERROR:  couldn't find current media format family\n");
}

}  // namespace
