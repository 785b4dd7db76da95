#include "MediaTestSupport.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

TempFolder::TempFolder()
{
	std::string pattern = (std::filesystem::temp_directory_path() / "frameloom-media-XXXXXX");
	std::vector<char> buffer(pattern.begin(), pattern.end());
	buffer.push_back('\0');
	if (mkdtemp(buffer.data()) != nullptr)
		fPath = buffer.data();
}

TempFolder::~TempFolder()
{
	if (!fPath.empty()) {
		std::error_code ignored;
		std::filesystem::permissions(fPath, std::filesystem::perms::owner_all,
			std::filesystem::perm_options::add, ignored);
		std::filesystem::remove_all(fPath, ignored);
	}
}

entry_ref TempFolder::Ref(const std::string& name) const
{
	entry_ref ref;
	ref.set_directory_path(fPath.c_str());
	ref.set_name(name.c_str());
	return ref;
}

std::vector<std::string> TempFolder::Entries() const
{
	std::vector<std::string> names;
	for (const auto& entry : std::filesystem::directory_iterator(fPath))
		names.push_back(entry.path().filename().string());
	std::sort(names.begin(), names.end());
	return names;
}

media_format raw_video(uint32 width, uint32 height, float rate)
{
	media_format format;
	memset(&format, 0, sizeof(format));
	format.type = B_MEDIA_RAW_VIDEO;
	format.u.raw_video.display.line_width = width;
	format.u.raw_video.display.line_count = height;
	format.u.raw_video.last_active = height - 1;
	format.u.raw_video.display.format = B_RGB32;
	format.u.raw_video.interlace = 1;
	format.u.raw_video.field_rate = rate;
	format.u.raw_video.pixel_width_aspect = 1;
	format.u.raw_video.pixel_height_aspect = 1;
	return format;
}

bool find_file_format(const char* muxer, media_file_format* format)
{
	int32 cookie = 0;
	while (get_next_file_format(&cookie, format) == B_OK) {
		if (strcmp(format->short_name, muxer) == 0)
			return true;
	}
	return false;
}

bool find_encoder(const media_file_format& format, const char* name, media_codec_info* info)
{
	media_format in = raw_video(320, 240);
	media_format out;
	int32 cookie = 0;
	while (get_next_encoder(&cookie, &format, &in, &out, info) == B_OK) {
		if (strcmp(info->short_name, name) == 0)
			return true;
	}
	return false;
}

std::vector<OfferedPair> offered_pairs()
{
	std::vector<OfferedPair> pairs;
	media_file_format format;
	int32 cookie = 0;
	while (get_next_file_format(&cookie, &format) == B_OK) {
		media_format in = raw_video(320, 240);
		media_format out;
		media_codec_info info;
		int32 encoderCookie = 0;
		while (get_next_encoder(&encoderCookie, &format, &in, &out, &info) == B_OK)
			pairs.push_back(OfferedPair{format.short_name, info.short_name});
	}
	return pairs;
}

std::string test_name(std::string name)
{
	for (char& c : name) {
		if (!isalnum(static_cast<unsigned char>(c)))
			c = '_';
	}
	return name;
}

std::vector<uint8_t> solid_frame(int width, int height, uint8_t red, uint8_t green,
	uint8_t blue)
{
	std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
	for (size_t i = 0; i < pixels.size(); i += 4) {
		pixels[i] = blue;
		pixels[i + 1] = green;
		pixels[i + 2] = red;
		pixels[i + 3] = 255;
	}
	return pixels;
}

std::vector<uint8_t> detailed_frame(int width, int height)
{
	std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
	uint32_t seed = 12345;
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			seed = seed * 1103515245u + 12345u;
			int noise = int((seed >> 16) & 31) - 16;
			double fx = double(x) / width;
			double fy = double(y) / height;
			// Fine texture in brightness, as photos have it; colour changes more slowly.
			int shade = int(100 + 60 * std::sin(fx * 25 + fy * 9)) + noise;
			int red = shade + int(80 * fx);
			int green = shade;
			int blue = shade + ((x / 16 + y / 16) % 2 != 0 ? 60 : 0) + int(30 * fy);
			uint8_t* pixel = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
			pixel[0] = uint8_t(std::clamp(blue, 0, 255));
			pixel[1] = uint8_t(std::clamp(green, 0, 255));
			pixel[2] = uint8_t(std::clamp(red, 0, 255));
			pixel[3] = 255;
		}
	}
	return pixels;
}

std::string read_whole_file(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	std::ostringstream content;
	content << in.rdbuf();
	return content.str();
}

void write_whole_file(const std::string& path, const std::string& content)
{
	std::ofstream out(path, std::ios::binary);
	out << content;
}
