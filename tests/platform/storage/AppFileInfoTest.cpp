// BAppFileInfo: what an executable's resources say about the application, and what it does with
// resources of the wrong shape.
#include <AppFileInfo.h>
#include <File.h>
#include <Message.h>

#include "ResourceArchiveWriter.h"
#include "TempFolder.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// One resource to put in the file. The data is a std::string because it holds binary values with
// NULs inside, its size being the resource's size.
struct Stored {
	type_code type;
	const char* name;
	std::string data;
};

// Low byte first, whatever the host's byte order: 0x01020304 becomes 04 03 02 01. The cast to char
// keeps the lowest 8 bits of each shift.
std::string Le32(uint32 value)
{
	std::string bytes;
	for (int i = 0; i < 4; i++)
		bytes += char(value >> (8 * i));
	return bytes;
}

// One record is 340 bytes: five numbers of 4 bytes, then 64 for the short text and 256 for the
// long one, both padded with NULs. The texts must not be longer than their fields, or the padding
// length wraps round; a text that fills its field has no NUL left.
std::string VersionRecord(uint32 major, uint32 middle, uint32 minor, uint32 variety,
	uint32 internal, const std::string& shortInfo, const std::string& longInfo)
{
	return Le32(major) + Le32(middle) + Le32(minor) + Le32(variety) + Le32(internal) + shortInfo
		+ std::string(64 - shortInfo.size(), '\0') + longInfo
		+ std::string(256 - longInfo.size(), '\0');
}

std::string Flat(const BMessage& message)
{
	std::string bytes(size_t(message.FlattenedSize()), '\0');
	EXPECT_EQ(message.Flatten(bytes.data(), ssize_t(bytes.size())), B_OK);
	return bytes;
}

// 251 is prime and so shares no factor with the row length: neighbouring rows differ, and an icon
// shifted by a byte or a row does not compare equal. Icon(16) is also the start of Icon(32), so
// size has to be checked as size.
std::string Icon(int size)
{
	std::string pixels;
	for (int i = 0; i < size * size; i++)
		pixels += char(i % 251);
	return pixels;
}

// Counts the terminating NUL into the string's size, so that it is stored with the resource.
std::string Text(const std::string& text)
{
	return std::string(text.c_str(), text.size() + 1);
}

// One well-formed resource for each value the class reads. The version resource holds two records
// in a row, the application's first and the system's second.
std::vector<Stored> Good()
{
	BMessage types;
	types.AddString("types", "image/png");
	types.AddString("types", "image/jpeg");
	return {
		{B_MIME_STRING_TYPE, "BEOS:APP_SIG", Text("application/x-vnd.test")},
		{B_MIME_STRING_TYPE, "BEOS:TYPE", Text("application/x-vnd.Be-elfexecutable")},
		{'APPF', "BEOS:APP_FLAGS", Le32(B_EXCLUSIVE_LAUNCH | B_ARGV_ONLY)},
		{'APPV', "BEOS:APP_VERSION",
			VersionRecord(3, 1, 4, B_BETA_VERSION, 15, "short", "long")
				+ VersionRecord(5, 0, 1, B_FINAL_VERSION, 0, "BeOS", "")},
		{'ICON', "BEOS:L:STD_ICON", Icon(32)},
		{'MICN', "BEOS:M:STD_ICON", Icon(16)},
		{B_MESSAGE_TYPE, "BEOS:FILE_TYPES", Flat(types)},
	};
}

class AppFileInfoTest : public TempFolder {
protected:
	// Builds a resource file from the list, writes it out and points info at it. The status is
	// SetTo()'s own, so that tests can tell a file that is refused from a value that is.
	status_t Open(const std::vector<Stored>& stored, BAppFileInfo* info)
	{
		BPrivate::ResourceArchiveWriter writer;
		// Ids simply count up from 1, as the values here are told apart by type and name.
		int32 id = 1;
		for (const Stored& resource : stored) {
			EXPECT_EQ(writer.AddResource(resource.type, id++, resource.name, resource.data.data(),
				resource.data.size()), B_OK);
		}
		std::vector<uint8> bytes;
		EXPECT_EQ(writer.Flatten(&bytes), B_OK);
		// This BFile is gone when Open() returns, while the tests go on asking info for values, so
		// the answers must not need it any more.
		BFile file(MakeFile("app.rsrc", std::string(bytes.begin(), bytes.end())).c_str(),
			B_READ_ONLY);
		return info->SetTo(&file);
	}
};

TEST_F(AppFileInfoTest, EachValueReadsBackExactly)
{
	BAppFileInfo info;
	ASSERT_EQ(Open(Good(), &info), B_OK);
	EXPECT_EQ(info.InitCheck(), B_OK);

	char text[B_MIME_TYPE_LENGTH];
	ASSERT_EQ(info.GetSignature(text), B_OK);
	EXPECT_STREQ(text, "application/x-vnd.test");
	ASSERT_EQ(info.GetType(text), B_OK);
	EXPECT_STREQ(text, "application/x-vnd.Be-elfexecutable");

	uint32 flags = 0;
	ASSERT_EQ(info.GetAppFlags(&flags), B_OK);
	EXPECT_EQ(flags, uint32(B_EXCLUSIVE_LAUNCH | B_ARGV_ONLY));

	version_info version;
	ASSERT_EQ(info.GetVersionInfo(&version, B_APP_VERSION_KIND), B_OK);
	EXPECT_EQ(version.major, 3u);
	EXPECT_EQ(version.middle, 1u);
	EXPECT_EQ(version.minor, 4u);
	EXPECT_EQ(version.variety, uint32(B_BETA_VERSION));
	EXPECT_EQ(version.internal, 15u);
	EXPECT_STREQ(version.short_info, "short");
	EXPECT_STREQ(version.long_info, "long");
	// The system's record starts 340 bytes into the resource. version still holds the
	// application's texts, so the empty long_info below shows that the old "long" was replaced.
	ASSERT_EQ(info.GetVersionInfo(&version, B_SYSTEM_VERSION_KIND), B_OK);
	EXPECT_EQ(version.major, 5u);
	EXPECT_EQ(version.minor, 1u);
	EXPECT_EQ(version.variety, uint32(B_FINAL_VERSION));
	EXPECT_STREQ(version.short_info, "BeOS");
	EXPECT_STREQ(version.long_info, "");

	uint8 large[32 * 32];
	ASSERT_EQ(info.GetIcon(large, B_LARGE_ICON), B_OK);
	EXPECT_EQ(std::string(reinterpret_cast<char*>(large), sizeof(large)), Icon(32));
	// One byte more than a small icon needs; the last one is a marker that shows whether GetIcon()
	// writes past its 256 pixels.
	uint8 mini[16 * 16 + 1];
	mini[256] = 0xaa;
	ASSERT_EQ(info.GetIcon(mini, B_MINI_ICON), B_OK);
	EXPECT_EQ(std::string(reinterpret_cast<char*>(mini), 256), Icon(16));
	EXPECT_EQ(mini[256], 0xaa);

	// Starts with a code and a field of its own, to show that GetSupportedTypes() replaces the
	// message instead of adding to it: afterwards what is 0 and "types" is the only name.
	BMessage types('oldw');
	types.AddInt32("old", 1);
	ASSERT_EQ(info.GetSupportedTypes(&types), B_OK);
	EXPECT_EQ(types.what, 0u);
	EXPECT_EQ(types.CountNames(B_ANY_TYPE), 1);
	const char* type = nullptr;
	ASSERT_EQ(types.FindString("types", 1, &type), B_OK);
	EXPECT_STREQ(type, "image/jpeg");
}

TEST_F(AppFileInfoTest, MissingValuesAndBadArgumentsHaveStatuses)
{
	// Three states with different answers: an object never set gives B_NO_INIT, a resource file
	// without the value gives B_ENTRY_NOT_FOUND, and bad arguments to a filled object give
	// B_BAD_VALUE.
	BAppFileInfo unset;
	char text[B_MIME_TYPE_LENGTH];
	uint32 flags;
	version_info version;
	uint8 icon[32 * 32];
	BMessage types;
	EXPECT_EQ(unset.InitCheck(), B_NO_INIT);
	EXPECT_EQ(unset.GetSignature(text), B_NO_INIT);
	EXPECT_EQ(unset.GetAppFlags(&flags), B_NO_INIT);
	EXPECT_EQ(unset.GetVersionInfo(&version, B_APP_VERSION_KIND), B_NO_INIT);
	EXPECT_EQ(unset.GetIcon(icon, B_LARGE_ICON), B_NO_INIT);
	EXPECT_EQ(unset.GetSupportedTypes(&types), B_NO_INIT);

	BAppFileInfo empty;
	// A resource file with nothing in it is still a valid one, so SetTo() succeeds and only the
	// getters report what is missing.
	ASSERT_EQ(Open({}, &empty), B_OK);
	EXPECT_EQ(empty.GetSignature(text), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(empty.GetType(text), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(empty.GetAppFlags(&flags), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(empty.GetVersionInfo(&version, B_SYSTEM_VERSION_KIND), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(empty.GetIcon(icon, B_MINI_ICON), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(empty.GetSupportedTypes(&types), B_ENTRY_NOT_FOUND);

	BAppFileInfo info;
	ASSERT_EQ(Open(Good(), &info), B_OK);
	EXPECT_EQ(info.GetSignature(nullptr), B_BAD_VALUE);
	EXPECT_EQ(info.GetAppFlags(nullptr), B_BAD_VALUE);
	EXPECT_EQ(info.GetVersionInfo(nullptr, B_APP_VERSION_KIND), B_BAD_VALUE);
	// A value that is neither version kind, as 24 below is neither icon size; the casts are needed
	// to pass them at all.
	EXPECT_EQ(info.GetVersionInfo(&version, version_kind(2)), B_BAD_VALUE);
	EXPECT_EQ(info.GetIcon(nullptr, B_LARGE_ICON), B_BAD_VALUE);
	EXPECT_EQ(info.GetIcon(icon, icon_size(24)), B_BAD_VALUE);
	EXPECT_EQ(info.GetSupportedTypes(nullptr), B_BAD_VALUE);

	BFile notResources(MakeFile("text", "just text").c_str(), B_READ_ONLY);
	// A failed SetTo() does not fall back on the earlier file: the signature that was readable
	// before now gives the status of the failure.
	EXPECT_EQ(info.SetTo(&notResources), B_BAD_TYPE);
	EXPECT_EQ(info.GetSignature(text), B_BAD_TYPE);
}

// A value of the wrong shape is refused, and the buffer it would go to is left alone.
TEST_F(AppFileInfoTest, ValuesOfTheWrongShapeAreRefused)
{
	enum Getter { kSignature, kFlags, kAppVersion, kSystemVersion, kLargeIcon, kTypes };
	struct Case {
		const char* name;
		Stored stored;
		Getter getter;
		status_t status;
	};
	const std::string record = VersionRecord(1, 0, 0, 0, 0, "s", "l");
	std::string unterminatedShort = record;
	// The short text starts at 20, after five numbers of 4 bytes. Filling all 64 bytes leaves no
	// NUL before the long text begins.
	memset(unterminatedShort.data() + 20, 'x', 64);
	std::string unterminatedLong = record;
	// 84 is 20 + 64, and the 256 bytes from there reach the record's end at 340.
	memset(unterminatedLong.data() + 84, 'x', 256);
	// Several cases sit on either side of a limit: 240 bytes of signature pass and 241 do not, and
	// 340 bytes of version pass while 339 and 341 do not. A resource of the wrong type counts as
	// missing, not as damaged, because the type is part of what is looked up.
	const Case cases[] = {
		{"signature without its NUL", {B_MIME_STRING_TYPE, "BEOS:APP_SIG", "application/x"},
			kSignature, B_BAD_DATA},
		{"signature with a NUL inside",
			{B_MIME_STRING_TYPE, "BEOS:APP_SIG", std::string("appl\0cation/x", 14)}, kSignature,
			B_BAD_DATA},
		{"signature empty", {B_MIME_STRING_TYPE, "BEOS:APP_SIG", ""}, kSignature, B_BAD_DATA},
		{"signature of 241 bytes, its NUL counted",
			{B_MIME_STRING_TYPE, "BEOS:APP_SIG", Text(std::string(240, 'a'))}, kSignature,
			B_BAD_DATA},
		{"signature of 240 bytes, its NUL counted",
			{B_MIME_STRING_TYPE, "BEOS:APP_SIG", Text(std::string(239, 'a'))}, kSignature, B_OK},
		{"signature of another type", {B_STRING_TYPE, "BEOS:APP_SIG", Text("application/x")},
			kSignature, B_ENTRY_NOT_FOUND},
		{"flags of 3 bytes", {'APPF', "BEOS:APP_FLAGS", "\x01\x00\x00"}, kFlags, B_BAD_DATA},
		{"flags of 5 bytes", {'APPF', "BEOS:APP_FLAGS", std::string("\x01\0\0\0\0", 5)}, kFlags,
			B_BAD_DATA},
		{"version a byte short", {'APPV', "BEOS:APP_VERSION", record.substr(1)}, kAppVersion,
			B_BAD_DATA},
		{"version a byte long", {'APPV', "BEOS:APP_VERSION", record + "x"}, kAppVersion,
			B_BAD_DATA},
		{"one version record, the application's",
			{'APPV', "BEOS:APP_VERSION", record}, kAppVersion, B_OK},
		{"one version record, no system's", {'APPV', "BEOS:APP_VERSION", record},
			kSystemVersion, B_ENTRY_NOT_FOUND},
		{"three version records", {'APPV', "BEOS:APP_VERSION", record + record + record},
			kAppVersion, B_BAD_DATA},
		{"short description without its NUL", {'APPV', "BEOS:APP_VERSION", unterminatedShort},
			kAppVersion, B_BAD_DATA},
		{"long description without its NUL", {'APPV', "BEOS:APP_VERSION", unterminatedLong},
			kAppVersion, B_BAD_DATA},
		{"system record damaged", {'APPV', "BEOS:APP_VERSION", record + unterminatedLong},
			kSystemVersion, B_BAD_DATA},
		{"icon a pixel short", {'ICON', "BEOS:L:STD_ICON", Icon(32).substr(1)}, kLargeIcon,
			B_BAD_DATA},
		{"large icon of the small size", {'ICON', "BEOS:L:STD_ICON", Icon(16)}, kLargeIcon,
			B_BAD_DATA},
		{"types not a message", {B_MESSAGE_TYPE, "BEOS:FILE_TYPES", "not a message"}, kTypes,
			B_BAD_DATA},
	};
	for (const Case& c : cases) {
		BAppFileInfo info;
		ASSERT_EQ(Open({c.stored}, &info), B_OK) << c.name;
		char text[B_MIME_TYPE_LENGTH];
		// Each output gets a known filling before the call, so that a getter which writes first
		// and fails afterwards is noticed.
		memset(text, 'z', sizeof(text));
		uint32 flags = 77;
		version_info version;
		memset(&version, 'z', sizeof(version));
		uint8 icon[32 * 32];
		memset(icon, 'z', sizeof(icon));
		BMessage types('kept');
		// No case expects B_ERROR, so a getter left out of the switch cannot pass by chance.
		status_t status = B_ERROR;
		switch (c.getter) {
			case kSignature:
				status = info.GetSignature(text);
				break;
			case kFlags:
				status = info.GetAppFlags(&flags);
				break;
			case kAppVersion:
				status = info.GetVersionInfo(&version, B_APP_VERSION_KIND);
				break;
			case kSystemVersion:
				status = info.GetVersionInfo(&version, B_SYSTEM_VERSION_KIND);
				break;
			case kLargeIcon:
				status = info.GetIcon(icon, B_LARGE_ICON);
				break;
			case kTypes:
				status = info.GetSupportedTypes(&types);
				break;
		}
		EXPECT_EQ(status, c.status) << c.name;
		if (status != B_OK) {
			EXPECT_EQ(text[0], 'z') << c.name;
			EXPECT_EQ(flags, 77u) << c.name;
			// 'z' is 0x7a, so four untouched bytes read as this number in either byte order.
			EXPECT_EQ(version.major, 0x7a7a7a7au) << c.name;
			EXPECT_EQ(icon[0], 'z') << c.name;
			EXPECT_EQ(types.what, uint32('kept')) << c.name;
		}
	}
}

}  // namespace
