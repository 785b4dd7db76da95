// `cmake --install` into a fresh prefix: the program, its desktop entry and its icons where a
// freedesktop desktop looks for them, made from the executable's own resources.
#include <AppFileInfo.h>
#include <File.h>
#include <GraphicsDefs.h>

#include <cairo.h>
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

class InstallTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		std::string pattern = std::filesystem::temp_directory_path() / "frameloom-install-XXXXXX";
		ASSERT_NE(mkdtemp(pattern.data()), nullptr);
		fPrefix = pattern;
	}

	void TearDown() override
	{
		std::error_code error;
		std::filesystem::remove_all(fPrefix, error);
	}

	std::string fPrefix;
};

// The keys of a desktop entry's "[Desktop Entry]" group.
std::map<std::string, std::string> EntryKeys(const std::string& path)
{
	std::ifstream in(path);
	std::map<std::string, std::string> keys;
	std::string line;
	bool inGroup = false;
	while (std::getline(in, line)) {
		if (!line.empty() && line[0] == '[')
			inGroup = line == "[Desktop Entry]";
		else if (inGroup && line.find('=') != std::string::npos)
			keys[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
	}
	return keys;
}

struct Picture {
	int width = 0;
	int height = 0;
	std::vector<uint32> pixels;  // premultiplied 0xAARRGGBB, row by row
};

// The PNG as cairo's reader decodes it.
Picture ReadPng(const std::string& path)
{
	Picture picture;
	cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
	if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
		picture.width = cairo_image_surface_get_width(surface);
		picture.height = cairo_image_surface_get_height(surface);
		const int stride = cairo_image_surface_get_stride(surface);
		const uint8* data = cairo_image_surface_get_data(surface);
		for (int y = 0; y < picture.height; y++) {
			const uint32* row = reinterpret_cast<const uint32*>(data + y * stride);
			picture.pixels.insert(picture.pixels.end(), row, row + picture.width);
		}
	}
	cairo_surface_destroy(surface);
	return picture;
}

TEST_F(InstallTest, TheDesktopGetsTheProgramItsEntryAndIcons)
{
	const std::string command = std::string("'") + FRAMELOOM_CMAKE + "' --install '"
		+ FRAMELOOM_BUILD_DIR + "' --prefix '" + fPrefix + "' >/dev/null";
	ASSERT_EQ(system(command.c_str()), 0) << command;

	// The program, carrying its resources.
	const std::string program = fPrefix + "/bin/Frameloom";
	ASSERT_EQ(access(program.c_str(), X_OK), 0) << program;
	BFile file(program.c_str(), B_READ_ONLY);
	BAppFileInfo info(&file);
	ASSERT_EQ(info.InitCheck(), B_OK);
	char signature[B_MIME_TYPE_LENGTH];
	ASSERT_EQ(info.GetSignature(signature), B_OK);
	EXPECT_STREQ(signature, "application/x-Frameloom");
	version_info version;
	ASSERT_EQ(info.GetVersionInfo(&version, B_APP_VERSION_KIND), B_OK);

	// The entry: named, described by the version's short description, starting the program
	// installed beside it and showing the icon installed beside it.
	const std::string entry = fPrefix + "/share/applications/frameloom.desktop";
	std::map<std::string, std::string> keys = EntryKeys(entry);
	EXPECT_EQ(keys["Type"], "Application");
	EXPECT_EQ(keys["Name"], "Frameloom");
	EXPECT_EQ(keys["Comment"], version.short_info);
	EXPECT_EQ(keys["Exec"], "frameloom %F");
	EXPECT_EQ(keys["Categories"], "AudioVideo;Video;Graphics;");
	ASSERT_FALSE(keys["Icon"].empty());

	// The icons, each of its size; the 16 and 32 pixel ones are the executable's pixels in the
	// system colour map, transparent where the icon is.
	const color_map* colors = system_colors();
	for (int size : {16, 32, 48, 128, 256}) {
		SCOPED_TRACE(size);
		const std::string path = fPrefix + "/share/icons/hicolor/" + std::to_string(size) + "x"
			+ std::to_string(size) + "/apps/" + keys["Icon"] + ".png";
		const Picture picture = ReadPng(path);
		ASSERT_EQ(picture.width, size) << path;
		ASSERT_EQ(picture.height, size) << path;
		if (size > B_LARGE_ICON) {
			// Drawn, not scaled up: the corners are clear and the middle is not.
			EXPECT_EQ(picture.pixels.back() >> 24, 0u);
			EXPECT_EQ(picture.pixels[size / 2 * size + size / 2] >> 24, 0xffu);
			continue;
		}
		uint8 pixels[32 * 32];
		ASSERT_EQ(info.GetIcon(pixels, icon_size(size)), B_OK);
		for (int i = 0; i < size * size; i++) {
			const rgb_color color = colors->color_list[pixels[i]];
			const uint32 expected = pixels[i] == B_TRANSPARENT_MAGIC_CMAP8 ? 0
				: 0xff000000u | uint32(color.red) << 16 | uint32(color.green) << 8 | color.blue;
			ASSERT_EQ(picture.pixels[size_t(i)], expected) << "pixel " << i;
		}
	}

	if (system("command -v desktop-file-validate >/dev/null 2>&1") != 0)
		GTEST_SKIP() << "desktop-file-validate is missing (package desktop-file-utils)";
	const std::string validate = "desktop-file-validate '" + entry + "' 2>&1";
	FILE* output = popen(validate.c_str(), "r");
	ASSERT_NE(output, nullptr);
	std::string said;
	char buffer[256];
	while (fgets(buffer, sizeof(buffer), output) != nullptr)
		said += buffer;
	EXPECT_EQ(pclose(output), 0) << said;
	// Hints are advice, not faults: the categories asked for name two main ones (AudioVideo and
	// Graphics), which it hints at.
	std::istringstream lines(said);
	std::string line;
	while (std::getline(lines, line))
		EXPECT_NE(line.find(": hint: "), std::string::npos) << line;
}

}  // namespace
