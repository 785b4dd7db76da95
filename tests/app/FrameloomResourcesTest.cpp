// Each resource the built Frameloom executable carries, read back from it.
#include <AppFileInfo.h>
#include <File.h>
#include <GraphicsDefs.h>
#include <Message.h>
#include <Resources.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

// Checks the executable's resources twice: as raw bytes through BResources, then as BAppFileInfo
// interprets them. The fixture opens the executable and attaches the resource reader to it before
// each test. The expected bytes are built here independently, numbers and version records by small
// helpers and icons by parsing their drawings, so a mistake in how the resources were built cannot
// hide in the expectation. Both tests compare against the same icon drawings and description
// texts.
std::string Le32(uint32 value)
{
	std::string bytes;
	for (int i = 0; i < 4; i++)
		bytes += char(value >> (8 * i));
	return bytes;
}

// A record is 340 bytes: five 4-byte numbers, then 64 and 256 bytes of text padded with zeros. The
// texts must fit their fields, because the padding length is an unsigned subtraction.
std::string VersionRecord(uint32 major, uint32 middle, uint32 minor, uint32 variety,
	uint32 internal, const std::string& shortInfo, const std::string& longInfo)
{
	return Le32(major) + Le32(middle) + Le32(minor) + Le32(variety) + Le32(internal) + shortInfo
		+ std::string(64 - shortInfo.size(), '\0') + longInfo
		+ std::string(256 - longInfo.size(), '\0');
}

constexpr const char* kShortInfo = "renders movie from stills";
constexpr const char* kLongInfo = "Drop files from Tracker into the ListView and render a movie "
	"from them in any format that the MediaKit supports.";

// The icon as drawn in the source tree, read here on its own: each row's characters through
// the colour list above the rows.
std::string DrawnIcon(const std::string& file)
{
	std::ifstream in(std::string(FRAMELOOM_RESOURCE_SOURCES) + "/" + file);
	std::map<char, int> colours;
	std::string pixels;
	bool inRows = false;
	std::string line;
	while (std::getline(in, line)) {
		if (line.empty() || line[0] == '#' || line == "colours")
			continue;
		if (line == "pixels") {
			inRows = true;
		} else if (inRows) {
			for (char c : line)
				pixels += char(colours.at(c));
		} else {
			std::istringstream words(line);
			char symbol;
			int index;
			words >> symbol >> index;
			colours[symbol] = index;
		}
	}
	return pixels;
}

class FrameloomResourcesTest : public ::testing::Test {
protected:
	// A failed assertion here keeps the test body from running on an unopened file.
	void SetUp() override
	{
		fFile.SetTo(FRAMELOOM_EXECUTABLE, B_READ_ONLY);
		ASSERT_EQ(fFile.InitCheck(), B_OK) << FRAMELOOM_EXECUTABLE;
		ASSERT_EQ(fResources.SetTo(&fFile), B_OK);
	}

	BFile fFile;
	BResources fResources;
};

TEST_F(FrameloomResourcesTest, EachResourceIsAsListed)
{
	BMessage empty;
	std::string flatEmpty(size_t(empty.FlattenedSize()), '\0');
	ASSERT_EQ(empty.Flatten(flatEmpty.data(), ssize_t(flatEmpty.size())), B_OK);
	struct Listed {
		type_code type;
		int32 id;
		const char* name;
		std::string data;
	};
	// The explicit lengths 24 and 35 are one more than the visible characters, so the terminating
	// zero is part of the expected data. The version resource holds two records, the application's
	// and then the system's, the second all zeros.
	const Listed listed[] = {
		{'MIMS', 1, "BEOS:APP_SIG", std::string("application/x-Frameloom", 24)},
		{'MIMS', 2, "BEOS:TYPE", std::string("application/x-vnd.Be-elfexecutable", 35)},
		{'APPF', 1, "BEOS:APP_FLAGS", Le32(1)},
		{'APPV', 1, "BEOS:APP_VERSION",
			VersionRecord(0, 1, 0, 0, 1, kShortInfo, kLongInfo)
				+ std::string(340, '\0')},
		{'ICON', 101, "BEOS:L:STD_ICON", DrawnIcon("Frameloom-32.pixels")},
		{'MICN', 101, "BEOS:M:STD_ICON", DrawnIcon("Frameloom-16.pixels")},
		{'MSGG', 1, "BEOS:FILE_TYPES", flatEmpty},
	};
	// Together with the lookups below, the equal count rules out any resource that is not listed.
	EXPECT_EQ(fResources.CountResources(), int32(std::size(listed)));
	for (const Listed& resource : listed) {
		SCOPED_TRACE(resource.name);
		size_t size = 0;
		const void* data = fResources.LoadResource(resource.type, resource.id, &size);
		ASSERT_NE(data, nullptr);
		// Built with its size, the string compares zeros inside the data too instead of stopping
		// at the first.
		EXPECT_EQ(std::string(static_cast<const char*>(data), size), resource.data);
		const char* name = nullptr;
		ASSERT_TRUE(fResources.GetResourceInfo(resource.type, resource.id, &name, nullptr));
		EXPECT_STREQ(name, resource.name);
	}
	// An empty or cut-off drawing would fail here even if the resource matched it.
	EXPECT_EQ(DrawnIcon("Frameloom-32.pixels").size(), 32u * 32u);
	EXPECT_EQ(DrawnIcon("Frameloom-16.pixels").size(), 16u * 16u);
}

TEST_F(FrameloomResourcesTest, TheApplicationsViewOfThem)
{
	BAppFileInfo info(&fFile);
	ASSERT_EQ(info.InitCheck(), B_OK);
	char text[B_MIME_TYPE_LENGTH];
	ASSERT_EQ(info.GetSignature(text), B_OK);
	EXPECT_STREQ(text, "application/x-Frameloom");
	ASSERT_EQ(info.GetType(text), B_OK);
	EXPECT_STREQ(text, "application/x-vnd.Be-elfexecutable");
	uint32 flags = 0;
	ASSERT_EQ(info.GetAppFlags(&flags), B_OK);
	EXPECT_EQ(flags, uint32(B_MULTIPLE_LAUNCH));

	version_info version;
	ASSERT_EQ(info.GetVersionInfo(&version, B_APP_VERSION_KIND), B_OK);
	EXPECT_EQ(version.major, 0u);
	EXPECT_EQ(version.middle, 1u);
	EXPECT_EQ(version.minor, 0u);
	EXPECT_EQ(version.variety, uint32(B_DEVELOPMENT_VERSION));
	EXPECT_EQ(version.internal, 1u);
	EXPECT_STREQ(version.short_info, kShortInfo);
	EXPECT_STREQ(version.long_info, kLongInfo);
	// The zero-filled second record still reads successfully, as version 0 with empty texts.
	ASSERT_EQ(info.GetVersionInfo(&version, B_SYSTEM_VERSION_KIND), B_OK);
	EXPECT_EQ(version.major + version.middle + version.minor + version.variety
		+ version.internal, 0u);
	EXPECT_STREQ(version.short_info, "");
	EXPECT_STREQ(version.long_info, "");

	// Filled beforehand, so the checks below show that the call replaces both the code and the old
	// fields rather than leaving the message alone.
	BMessage types('xxxx');
	types.AddString("types", "text/plain");
	ASSERT_EQ(info.GetSupportedTypes(&types), B_OK);
	EXPECT_EQ(types.what, 0u);
	EXPECT_EQ(types.CountNames(B_ANY_TYPE), 0);

	uint8 large[32 * 32];
	uint8 mini[16 * 16];
	ASSERT_EQ(info.GetIcon(large, B_LARGE_ICON), B_OK);
	ASSERT_EQ(info.GetIcon(mini, B_MINI_ICON), B_OK);
	EXPECT_EQ(std::string(reinterpret_cast<char*>(large), sizeof(large)),
		DrawnIcon("Frameloom-32.pixels"));
	EXPECT_EQ(std::string(reinterpret_cast<char*>(mini), sizeof(mini)),
		DrawnIcon("Frameloom-16.pixels"));
	// The corners show the desktop through.
	for (const uint8* icon : {large, mini}) {
		// The indexes are the top right and bottom left pixels: 31 and 992 in the large icon, 15
		// and 240 in the mini one.
		const int size = icon == large ? 32 : 16;
		EXPECT_EQ(icon[size - 1], B_TRANSPARENT_MAGIC_CMAP8);
		EXPECT_EQ(icon[(size - 1) * size], B_TRANSPARENT_MAGIC_CMAP8);
	}
}

}  // namespace
