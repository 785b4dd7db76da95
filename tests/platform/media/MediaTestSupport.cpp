/*
 * Gives the media tests a scratch folder, lookups of muxers and encoders in the media kit,
 * generated frames, and small file and ffprobe helpers. A test usually finds a format first, since
 * the encoder lookup takes it as input, and then writes frames from here into a movie in the
 * folder. Frames are tightly packed rows of 4-byte pixels in the order blue, green, red, 255. They
 * are computed from fixed seeds and the arguments, with no shared state, so that a test can
 * compute the same picture again and compare it with what was decoded.
 */
#include "MediaTestSupport.h"

#include <ShellCommand.h>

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
	// mkdtemp overwrites the X's in place, so it needs a writable, null-terminated copy. When it
	// fails, fPath stays empty and the destructor removes nothing.
	std::vector<char> buffer(pattern.begin(), pattern.end());
	buffer.push_back('\0');
	if (mkdtemp(buffer.data()) != nullptr)
		fPath = buffer.data();
}

TempFolder::~TempFolder()
{
	if (!fPath.empty()) {
		std::error_code ignored;
		// A test may have taken away the folder's own permissions, and without write and search
		// permission its entries cannot be removed. The error_code overloads keep a failure here
		// from throwing out of the destructor.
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
	return folder_entries(fPath);
}

media_format raw_video(uint32 width, uint32 height, float rate)
{
	media_format format;
	// Every field not set below stays zero, bytes_per_row included; a caller whose rows have a
	// known length sets it afterwards.
	memset(&format, 0, sizeof(format));
	format.type = B_MEDIA_RAW_VIDEO;
	format.u.raw_video.display.line_width = width;
	format.u.raw_video.display.line_count = height;
	// The index of the last line, not a count: 120 lines give 119.
	format.u.raw_video.last_active = height - 1;
	format.u.raw_video.display.format = B_RGB32;
	format.u.raw_video.interlace = 1;
	format.u.raw_video.field_rate = rate;
	format.u.raw_video.pixel_width_aspect = 1;
	format.u.raw_video.pixel_height_aspect = 1;
	return format;
}

// Each step of the walk overwrites *format, so its content is the wanted format only when this
// returns true.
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
	// Encoders are asked for with this one sample size, whatever size the caller's movie will
	// have.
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
		// Starts again at 0 for each format, so that every format's encoders are walked from the
		// first.
		int32 encoderCookie = 0;
		while (get_next_encoder(&encoderCookie, &format, &in, &out, &info) == B_OK)
			pairs.push_back(OfferedPair{format.short_name, info.short_name});
	}
	return pairs;
}

std::string test_name(std::string name)
{
	for (char& c : name) {
		// isalnum is undefined for negative values, which a plain char may hold. Distinct names
		// can become equal: "a-b" and "a_b" both give "a_b".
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
			// Advances once a pixel, row by row, so the noise at a point depends on the width too.
			// The unsigned product wraps by definition.
			seed = seed * 1103515245u + 12345u;
			// Five bits less 16: -16 to 15.
			int noise = int((seed >> 16) & 31) - 16;
			double fx = double(x) / width;
			double fy = double(y) / height;
			// Fine texture in brightness, as photos have it; colour changes more slowly.
			int shade = int(100 + 60 * std::sin(fx * 25 + fy * 9)) + noise;
			int red = shade + int(80 * fx);
			int green = shade;
			// Squares of 16 pixels, alternately 60 bluer: x=16, y=0 gives 1, odd, so raised; x=16,
			// y=16 gives 2, so not.
			int blue = shade + ((x / 16 + y / 16) % 2 != 0 ? 60 : 0) + int(30 * fy);
			uint8_t* pixel = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
			// Blue can reach 175 + 60 + 29 = 264, which would wrap to 8 without the clamp.
			pixel[0] = uint8_t(std::clamp(blue, 0, 255));
			pixel[1] = uint8_t(std::clamp(green, 0, 255));
			pixel[2] = uint8_t(std::clamp(red, 0, 255));
			pixel[3] = 255;
		}
	}
	return pixels;
}

namespace {

// Smooth noise in 0..1 at a point, from a lattice of pseudo-random values (value noise).
double LatticeNoise(double x, double y, uint32_t seed)
{
	// Hashes a lattice corner to 0..1. Cells that share a corner get the same value there, so the
	// noise is continuous across them.
	auto at = [seed](int i, int j) {
		uint32_t h = uint32_t(i) * 374761393u + uint32_t(j) * 668265263u + seed * 2246822519u;
		h = (h ^ (h >> 13)) * 1274126177u;
		return double((h ^ (h >> 16)) & 0xffff) / 65535.0;
	};
	const int i = int(std::floor(x));
	const int j = int(std::floor(y));
	double u = x - i;
	double v = y - j;
	// Eases the weight so that its slope is zero at both cell edges, which hides the lattice
	// lines: 0.25 becomes 0.15625.
	u = u * u * (3 - 2 * u);
	v = v * v * (3 - 2 * v);
	const double top = at(i, j) + (at(i + 1, j) - at(i, j)) * u;
	const double bottom = at(i, j + 1) + (at(i + 1, j + 1) - at(i, j + 1)) * u;
	return top + (bottom - top) * v;
}

// Noise at five scales, from features a quarter of the frame wide to a few pixels.
double Fractal(double x, double y, uint32_t seed)
{
	double sum = 0;
	double weight = 0.5;
	double scale = 4;
	for (int octave = 0; octave < 5; octave++) {
		sum += weight * LatticeNoise(x * scale, y * scale, seed + uint32_t(octave));
		weight *= 0.5;
		scale *= 2.3;
	}
	// The five weights sum to 0.96875, so the result stays just below 1.
	return sum / 0.97;
}

double Mix(double a, double b, double t)
{
	return a + (b - a) * std::clamp(t, 0.0, 1.0);
}

}  // namespace

std::vector<uint8_t> photo_like_frame(int width, int height, int scene)
{
	scene %= 4;
	std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			// Both axes in the frame's height, so that shapes keep their proportions.
			const double fx = double(x) / height;
			const double fy = double(y) / height;
			// The octaves use this seed and the next four, so seeds 7919 apart give each scene
			// lattices of its own.
			const double n = Fractal(fx, fy, uint32_t(scene) * 7919u);
			double rgb[3];
			if (scene == 0) {
				// A sky darkening upwards, soft clouds, and a meadow below a wavy horizon.
				const double horizon = 0.6 + 0.05 * std::sin(fx * 5) + 0.04 * (n - 0.5);
				if (fy < horizon) {
					// No cloud up to n = 0.55, full cloud from 0.8.
					const double cloud = std::clamp((n - 0.55) * 4, 0.0, 1.0);
					rgb[0] = Mix(Mix(40, 170, fy / horizon), 245, cloud);
					rgb[1] = Mix(Mix(90, 205, fy / horizon), 245, cloud);
					rgb[2] = Mix(Mix(190, 240, fy / horizon), 250, cloud);
				} else {
					// The horizon stays within 0.53 to 0.67, so the division is sound; the factor
					// rises from 0.7 there to 1 at the bottom.
					const double grass = n * (0.7 + 0.3 * (fy - horizon) / (1 - horizon));
					rgb[0] = 30 + 90 * grass;
					rgb[1] = 70 + 130 * grass;
					rgb[2] = 20 + 40 * grass;
				}
			} else if (scene == 1) {
				// Sunset: orange at the horizon to violet above, a sun's glow, dark hills.
				const double sun = std::exp(-((fx - 0.9) * (fx - 0.9) + (fy - 0.5) * (fy - 0.5))
					* 40);
				const double hills = 0.7 + 0.08 * std::sin(fx * 3 + 1) + 0.06 * (n - 0.5);
				if (fy < hills) {
					rgb[0] = Mix(Mix(70, 250, fy / hills), 255, sun);
					rgb[1] = Mix(Mix(30, 140, fy / hills), 240, sun);
					rgb[2] = Mix(Mix(110, 60, fy / hills), 200, sun);
				} else {
					rgb[0] = 25 + 40 * n;
					rgb[1] = 15 + 25 * n;
					rgb[2] = 30 + 30 * n;
				}
			} else if (scene == 2) {
				// A red flower with yellow centre on a blurred green background.
				const double dx = fx - 0.66;
				const double dy = fy - 0.5;
				const double r = std::sqrt(dx * dx + dy * dy);
				const double angle = std::atan2(dy, dx);
				// Six petals, their radius between 0.22 and 0.38 of the height. The jump of atan2
				// at the left leaves no seam, being six whole turns of the cosine.
				const double petal = 0.3 + 0.08 * std::cos(angle * 6);
				// The edge fades over 1/60 of the height, 2 pixels at 120 lines.
				const double inside = std::clamp((petal - r) * 60, 0.0, 1.0);
				const double centre = std::clamp((0.08 - r) * 80, 0.0, 1.0);
				const double back = LatticeNoise(fx * 3, fy * 3, 99);
				rgb[0] = Mix(Mix(40 + 60 * back, 200 + 40 * n, inside), 250, centre);
				rgb[1] = Mix(Mix(90 + 80 * back, 30 + 40 * n, inside), 200, centre);
				rgb[2] = Mix(Mix(40 + 30 * back, 40 + 30 * n, inside), 40, centre);
			} else {
				// Stone: grey with veins and grain at every scale, lit from the left.
				const double vein = std::fabs(std::sin(fx * 8 + n * 6));
				// From 1 at the left edge to 0.6 at the right, whatever the frame's proportions.
				const double light = 1.0 - 0.4 * fx / (double(width) / height);
				const double grey = (90 + 110 * n) * light * (0.7 + 0.3 * vein);
				rgb[0] = grey + 12;
				rgb[1] = grey + 6;
				rgb[2] = grey;
			}
			// A camera's grain, a few levels in each channel.
			uint8_t* pixel = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
			for (int channel = 0; channel < 3; channel++) {
				// Half-way between lattice points the noise is the mean of four corners, so the
				// grain stays within 4 levels either way.
				const double grain = 8 * (LatticeNoise(x + 0.5, y + 0.5, uint32_t(channel)) - 0.5);
				// Turns red, green, blue into the frame's blue, green, red; clamping comes before
				// the narrowing, which would wrap 256 to 0.
				pixel[2 - channel] = uint8_t(std::clamp(std::lround(rgb[channel] + grain), 0L,
					255L));
			}
			pixel[3] = 255;
		}
	}
	return pixels;
}

// The entries go into the command unquoted, so a caller can append further ffprobe options, as in
// "stream=nb_read_packets -count_packets". The movie's path is quoted.
std::string probe_video(const std::string& movie, const std::string& entries)
{
	std::string values = command_output("ffprobe -v error -select_streams v:0 -show_entries "
		+ entries + " -of default=noprint_wrappers=1:nokey=1 " + shell_quoted(movie));
	while (!values.empty() && (values.back() == '\n' || values.back() == '\r'))
		values.pop_back();
	return values;
}

std::vector<std::string> folder_entries(const std::string& path)
{
	std::vector<std::string> names;
	std::error_code error;
	// A folder that cannot be opened sets the error and gives an empty range instead of throwing.
	// The order of iteration is unspecified, hence the sort.
	for (const auto& entry : std::filesystem::directory_iterator(path, error))
		names.push_back(entry.path().filename().string());
	std::sort(names.begin(), names.end());
	return names;
}

// Binary mode keeps the bytes as stored. A file that cannot be opened gives "", the same as an
// empty one.
std::string read_whole_file(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	std::ostringstream content;
	content << in.rdbuf();
	return content.str();
}

void write_whole_file(const std::string& path, const std::string& content)
{
	// Opening truncates a file already there; the stream's destructor flushes and closes it, so
	// the content can be read once this returns.
	std::ofstream out(path, std::ios::binary);
	out << content;
}
