// Bad input gives NULL, quietly, without a crash or a leak, and without libvips keeping
// anything of the picture afterwards.
#include "TestPictures.h"

#include <Bitmap.h>
#include <TranslationUtils.h>
#include <TranslatorRoster.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace test_pictures;

std::string Picture(const TempFolder& folder, const std::string& name,
	const std::string& options = "")
{
	Image image = TwoColours(64, 48, {200, 40, 40}, {40, 80, 200});
	const std::string path = folder.File(name);
	Save(image.get(), path + options);
	return path;
}

void PutBigEndian32(std::vector<char>& bytes, size_t at, uint32 value)
{
	for (int i = 0; i < 4; i++)
		bytes[at + i] = char(value >> (24 - 8 * i));
}

// A valid PNG whose header chunk claims width x height (with a correct checksum, so that only
// the size is wrong).
std::string PngClaiming(const TempFolder& folder, const std::string& name, uint32 width,
	uint32 height)
{
	std::vector<char> bytes = ReadFile(Picture(folder, name));
	// Signature (8), chunk length (4), "IHDR" (4), then width and height; the checksum follows
	// the 13 data bytes and covers type and data.
	PutBigEndian32(bytes, 16, width);
	PutBigEndian32(bytes, 20, height);
	const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(&bytes[12]), 17);
	PutBigEndian32(bytes, 29, uint32(crc));
	WriteFile(folder.File(name), bytes);
	return folder.File(name);
}

// A valid JPEG whose frame header claims width x height.
std::string JpegClaiming(const TempFolder& folder, const std::string& name, uint16 width,
	uint16 height)
{
	std::vector<char> bytes = ReadFile(Picture(folder, name));
	for (size_t i = 2; i + 8 < bytes.size(); i++) {
		const uint8 marker = uint8(bytes[i + 1]);
		if (uint8(bytes[i]) == 0xff && (marker == 0xc0 || marker == 0xc2)) {
			bytes[i + 5] = char(height >> 8);
			bytes[i + 6] = char(height);
			bytes[i + 7] = char(width >> 8);
			bytes[i + 8] = char(width);
			break;
		}
	}
	WriteFile(folder.File(name), bytes);
	return folder.File(name);
}

// A VIPS file (libvips's own format, pixels stored as they are after a 64-byte header) of
// width x height whose header claims bands bands: the data holds three.
std::string VipsClaimingBands(const TempFolder& folder, const std::string& name, int32 bands)
{
	std::vector<char> bytes = ReadFile(Picture(folder, name));
	// The header's fields follow the magic in the byte order of the machine that wrote it:
	// width, height, then the number of bands.
	std::memcpy(&bytes[12], &bands, sizeof(bands));
	WriteFile(folder.File(name), bytes);
	return folder.File(name);
}

// The start of a zip archive whose first member claims to unpack to 3 GB, and a little of its
// data.
std::string ZipClaiming3GB(const TempFolder& folder, const std::string& name)
{
	// Local file header: signature, version, flags, method (deflate), time, date, checksum,
	// packed size, unpacked size (0xc0000000, little-endian), name length 0, extra length 0.
	std::vector<char> bytes = {'P', 'K', 3, 4, 20, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 64,
		0, 0, 0, 0, 0, 0, char(0xc0), 0, 0, 0, 0};
	bytes.resize(bytes.size() + 64, char(0xff));
	WriteFile(folder.File(name), bytes);
	return folder.File(name);
}

std::string Truncated(const TempFolder& folder, const std::string& source, double kept)
{
	std::vector<char> bytes = ReadFile(source);
	bytes.resize(size_t(double(bytes.size()) * kept));
	const std::string path = source + ".cut" + std::to_string(bytes.size());
	WriteFile(path, bytes);
	(void) folder;
	return path;
}

std::string WithoutLinesStartingWith(const std::string& text, const std::string& prefix)
{
	std::string kept;
	size_t start = 0;
	while (start < text.size()) {
		size_t end = text.find('\n', start);
		end = end == std::string::npos ? text.size() : end + 1;
		if (text.compare(start, prefix.size(), prefix) != 0)
			kept += text.substr(start, end - start);
		start = end;
	}
	return kept;
}

struct BadCase {
	const char* name;
	std::function<std::string(const TempFolder&)> make;
};

const std::vector<BadCase>& BadCases()
{
	static const std::vector<BadCase> cases = {
		{"missing file", [](auto& f) { return f.File("no-such-picture.png"); }},
		{"missing folder", [](auto& f) { return f.File("no-such-folder/picture.png"); }},
		{"empty path", [](auto&) { return std::string(); }},
		{"a directory", [](auto& f) { return f.Path(); }},
		{"a directory named like a picture",
			[](auto& f) {
				mkdir(f.File("folder.jpg").c_str(), 0700);
				return f.File("folder.jpg");
			}},
		{"a named pipe",
			[](auto& f) {
				mkfifo(f.File("pipe.png").c_str(), 0600);
				return f.File("pipe.png");
			}},
		{"zero-byte file",
			[](auto& f) {
				WriteFile(f.File("empty.jpg"), std::string());
				return f.File("empty.jpg");
			}},
		{"text file",
			[](auto& f) {
				WriteFile(f.File("notes.txt"), "These are my holiday pictures.\n");
				return f.File("notes.txt");
			}},
		{"text file named like a picture",
			[](auto& f) {
				WriteFile(f.File("notes.jpg"), "not a picture at all\n");
				return f.File("notes.jpg");
			}},
		{"ImageMagick drawing script",
			[](auto& f) {
				WriteFile(f.File("drawing.mvg"),
					"push graphic-context\nviewbox 0 0 64 48\nfill red\n"
					"rectangle 0,0 63,47\npop graphic-context\n");
				return f.File("drawing.mvg");
			}},
		{"ImageMagick drawing script in a text file",
			[](auto& f) {
				WriteFile(f.File("drawing.txt"), "viewbox 0 0 64 48\nfill red\nrectangle 0,0 63,47\n");
				return f.File("drawing.txt");
			}},
		{"ImageMagick pixel listing in a text file",
			[](auto& f) {
				WriteFile(f.File("pixels.txt"),
					"# ImageMagick pixel enumeration: 2,2,255,srgb\n0,0: (255,0,0)\n"
					"1,0: (0,255,0)\n0,1: (0,0,255)\n1,1: (255,255,255)\n");
				return f.File("pixels.txt");
			}},
		{"table of numbers",
			[](auto& f) {
				WriteFile(f.File("numbers.csv"), "1,2,3\n4,5,6\n");
				return f.File("numbers.csv");
			}},
		{"truncated JPEG", [](auto& f) { return Truncated(f, Picture(f, "cut.jpg"), 0.6); }},
		{"truncated PNG", [](auto& f) { return Truncated(f, Picture(f, "cut.png"), 0.6); }},
		{"JPEG header only", [](auto& f) { return Truncated(f, Picture(f, "head.jpg"), 0.25); }},
		{"PNG with a damaged checksum",
			[](auto& f) {
				std::vector<char> bytes = ReadFile(Picture(f, "crc.png"));
				bytes[30] ^= 0x55;
				WriteFile(f.File("crc.png"), bytes);
				return f.File("crc.png");
			}},
		{"PNG claiming 100000 x 100000",
			[](auto& f) { return PngClaiming(f, "bomb.png", 100000, 100000); }},
		{"PNG claiming 30000 x 30000 (3.6 GB of pixels)",
			[](auto& f) { return PngClaiming(f, "bomb2.png", 30000, 30000); }},
		{"JPEG claiming 65000 x 65000",
			[](auto& f) { return JpegClaiming(f, "bomb.jpg", 65000, 65000); }},
		{"VIPS file claiming ten million bands (10 GB a row)",
			[](auto& f) { return VipsClaimingBands(f, "bands.v", 10000000); }},
		{"zip archive claiming to unpack to 3 GB",
			[](auto& f) { return ZipClaiming3GB(f, "archive"); }},
		{"text PGM claiming 720 x 4065 over a few numbers",
			[](auto& f) {
				WriteFile(f.File("claim.pgm"), "P2\n720 4065\n255\n0 40 80 120 160 200 240\n");
				return f.File("claim.pgm");
			}},
		{"text PBM claiming 20000 x 20000 over a few digits",
			[](auto& f) {
				WriteFile(f.File("claim.pbm"), "P1\n20000 20000\n0 1 1 0 1\n");
				return f.File("claim.pbm");
			}},
		{"PGM of width 0",
			[](auto& f) {
				WriteFile(f.File("flat.pgm"), "P2\n0 5\n255\n1 2 3 4 5\n");
				return f.File("flat.pgm");
			}},
		{"PPM of height 0, behind a comment",
			[](auto& f) {
				WriteFile(f.File("flat.ppm"), "P6\n# made by hand\n4 00\n255\n" + std::string(48, 'x'));
				return f.File("flat.ppm");
			}},
		{"SVG claiming 100000 x 100000",
			[](auto& f) {
				WriteFile(f.File("bomb.svg"),
					"<svg xmlns='http://www.w3.org/2000/svg' width='100000' height='100000'>"
					"<rect width='100000' height='100000' fill='red'/></svg>\n");
				return f.File("bomb.svg");
			}},
		{"path that is not UTF-8",
			[](auto& f) {
				const std::string path = f.File("caf\xe9-\xff.png");
				Image image = TwoColours(8, 8, {1, 2, 3}, {4, 5, 6});
				std::vector<char> bytes = ReadFile(Picture(f, "plain.png"));
				WriteFile(path, bytes);
				return path;
			}},
	};
	return cases;
}

TEST(GetBitmapBadInput, EveryBadInputGivesNullQuietly)
{
	StartVips();
	TempFolder folder;
	StderrCapture capture;
	for (const BadCase& c : BadCases()) {
		const std::string path = c.make(folder);
		std::unique_ptr<BBitmap> bitmap(BTranslationUtils::GetBitmap(path.c_str()));
		EXPECT_EQ(bitmap, nullptr) << c.name;
	}
	std::unique_ptr<BBitmap> none(BTranslationUtils::GetBitmap(static_cast<const char*>(nullptr)));
	EXPECT_EQ(none, nullptr);
	EXPECT_EQ(capture.Finish(), "");
	EXPECT_STREQ(vips_error_buffer(), "");
}

// The largest the address space of this process has been, in kilobytes ("VmPeak").
long PeakAddressSpace()
{
	std::ifstream status("/proc/self/status");
	std::string line;
	while (std::getline(status, line)) {
		if (line.starts_with("VmPeak:"))
			return std::stol(line.substr(7));
	}
	ADD_FAILURE() << "no VmPeak in /proc/self/status";
	return 0;
}

// A header that claims a size a bitmap may have (20000 x 20000, 1.6 GB) over a few bytes of
// data: the picture fails on its first rows, before its bitmap is made. One that claims pixels
// of ten million bands is refused before any row is made, and an archive that claims to unpack
// to 3 GB is not unpacked to find out whether it is a picture. A bitmap that large is
// a fresh mapping that nothing touches before the rows fail, so it would not show in the
// resident memory; it would in the peak of the address space. CTest runs each case in a process
// of its own, so both peaks are this case's.
TEST(GetBitmapBadInput, AClaimedSizeWithoutDataTakesNoMemory)
{
	StartVips();
	TempFolder folder;
	for (const std::string& path : {PngClaiming(folder, "claim.png", 20000, 20000),
			 JpegClaiming(folder, "claim.jpg", 20000, 20000),
			 VipsClaimingBands(folder, "claim.v", 10000000), ZipClaiming3GB(folder, "claim")}) {
		struct rusage before, after;
		getrusage(RUSAGE_SELF, &before);
		const long peakBefore = PeakAddressSpace();
		std::unique_ptr<BBitmap> bitmap(BTranslationUtils::GetBitmap(path.c_str()));
		getrusage(RUSAGE_SELF, &after);
		EXPECT_EQ(bitmap, nullptr) << path;
		EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 200 * 1024) << path << ": kilobytes";
		EXPECT_LT(PeakAddressSpace() - peakBefore, 1024 * 1024)
			<< path << ": kilobytes of address space";
	}
}

// The bytes this process has read so far ("rchar": every read, from the disk or the page cache).
long long BytesRead()
{
	std::ifstream io("/proc/self/io");
	std::string line;
	while (std::getline(io, line)) {
		if (line.starts_with("rchar:"))
			return std::stoll(line.substr(6));
	}
	ADD_FAILURE() << "no rchar in /proc/self/io";
	return 0;
}

// A huge file that is no picture (4 GB of zeros, sparse, so made at once) is refused from its
// start: reading through it would keep the caller waiting for as long as the disk takes. Some
// begin as a format would: Radiance's "#?", a bitmap's "BM".
TEST(GetBitmapBadInput, AHugeFileThatIsNoPictureIsRefusedFromItsStart)
{
	StartVips();
	TempFolder folder;
	struct Case {
		const char* name;
		const char* start;
	} cases[] = {
		{"zeros.png", ""},
		{"zeros.hdr", ""},
		{"zeros", ""},
		{"radiance.hdr", "#?RADIANCE"},
		{"bitmap.bmp", "BM"},
	};
	for (const Case& c : cases) {
		const std::string path = folder.File(c.name);
		WriteFile(path, std::string(c.start));
		ASSERT_EQ(truncate(path.c_str(), off_t(4) << 30), 0);
		const long long before = BytesRead();
		std::unique_ptr<BBitmap> bitmap(BTranslationUtils::GetBitmap(path.c_str()));
		EXPECT_EQ(bitmap, nullptr) << c.name;
		EXPECT_LT(BytesRead() - before, 16 << 20) << c.name << ": bytes read";
	}
}

// The PDFs on which poppler never returned and took memory without bound (kept for the fuzz
// replay in fuzz/crashers/get_bitmap/, named "pdf-..."): each is refused within a second. Each
// is read in a child process whose alarm ends it after that second, so that one that hangs
// again fails here instead of taking the machine's memory; the child reads a good PDF first, so
// that the second is the refusal's alone.
TEST(GetBitmapBadInput, PdfsThatHangPopplerAreRefusedWithinASecond)
{
	std::vector<std::string> inputs;
	for (const auto& entry : std::filesystem::directory_iterator(GET_BITMAP_CRASHERS)) {
		if (entry.path().filename().string().starts_with("pdf-"))
			inputs.push_back(entry.path().string());
	}
	ASSERT_FALSE(inputs.empty()) << "no PDFs kept in " << GET_BITMAP_CRASHERS;
	TempFolder folder;
	const std::string good = folder.File("good.pdf");
	WritePdf(good, 64, 48, {200, 40, 40}, {40, 80, 200});
	for (const std::string& input : inputs) {
		const pid_t child = fork();
		ASSERT_GE(child, 0);
		if (child == 0) {
			std::unique_ptr<BBitmap> warm(BTranslationUtils::GetBitmap(good.c_str()));
			if (warm == nullptr)
				_exit(3);
			alarm(1);
			std::unique_ptr<BBitmap> bitmap(BTranslationUtils::GetBitmap(input.c_str()));
			_exit(bitmap == nullptr ? 0 : 2);
		}
		int status = 0;
		ASSERT_EQ(waitpid(child, &status, 0), child);
		if (WIFSIGNALED(status)) {
			ADD_FAILURE() << input << ": not refused within a second (signal "
						  << WTERMSIG(status) << ")";
		} else {
			EXPECT_NE(WEXITSTATUS(status), 3) << "the good PDF did not load";
			EXPECT_NE(WEXITSTATUS(status), 2) << input << ": read as a picture";
			EXPECT_EQ(WEXITSTATUS(status), 0) << input;
		}
	}
}

// The roster takes a path as given: a PDF named relative to the working folder is refused as the
// same PDF named in full is.
TEST(GetBitmapBadInput, APdfOfAnEmptyPageIsRefusedByARelativeNameToo)
{
	StartVips();
	const std::string folder = GET_BITMAP_CRASHERS;
	const char* name = "pdf-page-of-zero-height-leaks-cairo-context";
	ASSERT_TRUE(std::filesystem::exists(folder + "/" + name));
	const std::filesystem::path before = std::filesystem::current_path();
	std::filesystem::current_path(folder);
	BBitmap* bitmap = nullptr;
	const status_t status = BTranslatorRoster::Default()->ReadBitmap(name, &bitmap);
	std::filesystem::current_path(before);
	EXPECT_NE(status, B_OK);
	EXPECT_EQ(bitmap, nullptr);
	delete bitmap;
}

TEST(GetBitmapBadInput, GoodNeighboursOfTheBadCasesLoad)
{
	// The bad cases fail for their fault, not for their format or their name.
	StartVips();
	TempFolder folder;
	// A raw PBM holds a bit a pixel, the least a netpbm file can: 64 x 48 in 384 bytes of data.
	WriteFile(folder.File("bits.pbm"), "P4\n64 48\n" + std::string(384, '\x0f'));
	for (const std::string& path : {Picture(folder, "plain.png"), Picture(folder, "plain.jpg"),
			 PngClaiming(folder, "same-size.png", 64, 48), Picture(folder, "caf\xc3\xa9.png"),
			 Picture(folder, "text.pgm", "[ascii]"), folder.File("bits.pbm"),
			 Picture(folder, "plain.v"), Picture(folder, "plain.fits")}) {
		std::unique_ptr<BBitmap> bitmap(BTranslationUtils::GetBitmap(path.c_str()));
		EXPECT_NE(bitmap, nullptr) << path;
	}
}

// Where a picture keeps its pixels, for the formats that keep them without a checksum, so that
// damage there changes colours but leaves a picture that reads; empty for the others.
struct Span {
	size_t begin = 0;
	size_t end = 0;
};

Span PixelData(const std::string& path, const std::vector<char>& bytes)
{
	if (path.ends_with("/s.bmp") && bytes.size() > 14) {
		// The pixel array, from the offset in the file header (little-endian) to the end.
		size_t offset = 0;
		for (int i = 0; i < 4; i++)
			offset |= size_t(uint8(bytes[10 + i])) << (8 * i);
		return {offset, bytes.size()};
	}
	if (path.ends_with("/s.jpg")) {
		// A baseline JPEG's one scan: the coded data after the start-of-scan segment, up to the
		// end-of-image marker.
		for (size_t i = 2; i + 4 < bytes.size(); i++) {
			if (uint8(bytes[i]) == 0xff && uint8(bytes[i + 1]) == 0xda) {
				const size_t length = size_t(uint8(bytes[i + 2])) << 8 | uint8(bytes[i + 3]);
				return {i + 2 + length, bytes.size() - 2};
			}
		}
	}
	return {};
}

// Hundreds of damaged variants of valid pictures: cut short at many lengths, with bits flipped
// at random places, and, where the pixel data can be told apart, with bits flipped there only.
// Each gives NULL or a valid bitmap, without a crash, a sanitizer report or a line on standard
// error; a cut picture is refused; damage to the pixel data alone mostly still reads.
TEST(GetBitmapBadInput, DamagedPicturesFailCleanly)
{
	StartVips();
	TempFolder folder;
	const std::vector<std::string> sources = {
		Picture(folder, "s.jpg", "[Q=90]"),
		Picture(folder, "s-progressive.jpg", "[Q=90,interlace]"),
		Picture(folder, "s.png"),
		Picture(folder, "s.gif"),
		Picture(folder, "s.webp"),
		Picture(folder, "s.tif"),
		Picture(folder, "s.heic", "[compression=hevc]"),
		Picture(folder, "s.jxl"),
		Picture(folder, "s.bmp"),
		Picture(folder, "s.avif"),
		Picture(folder, "s.jp2"),
		[&] {
			WritePdf(folder.File("s.pdf"), 64, 48, {200, 40, 40}, {40, 80, 200});
			return folder.File("s.pdf");
		}(),
		[&] {
			WriteFile(folder.File("s.svg"),
				"<svg xmlns='http://www.w3.org/2000/svg' width='64' height='48'>"
				"<rect width='32' height='48' fill='red'/><circle cx='48' cy='24' r='10'/></svg>\n");
			return folder.File("s.svg");
		}(),
	};
	constexpr int kCuts = 16;
	constexpr int kFlips = 20;
	std::mt19937 random(20261222);
	int variants = 0, loaded = 0, pixelSources = 0;
	for (const std::string& source : sources) {
		SCOPED_TRACE(source);
		const std::vector<char> original = ReadFile(source);
		ASSERT_FALSE(original.empty());
		const std::string extension = source.substr(source.rfind('.'));
		const Span pixels = PixelData(source, original);
		pixelSources += pixels.end > pixels.begin;
		// Reads one variant and checks the bitmap, if any; gives its bounds (invalid for NULL).
		auto read = [&](const std::vector<char>& bytes) {
			const std::string path = folder.File("v" + std::to_string(variants) + extension);
			WriteFile(path, bytes);
			std::unique_ptr<BBitmap> bitmap(BTranslationUtils::GetBitmap(path.c_str()));
			unlink(path.c_str());
			variants++;
			if (bitmap == nullptr)
				return BRect();
			loaded++;
			EXPECT_TRUE(bitmap->IsValid());
			EXPECT_EQ(bitmap->ColorSpace(), B_RGB32);
			EXPECT_GT(bitmap->PixelWidth(), 0);
			return bitmap->Bounds();
		};
		StderrCapture capture;
		for (int i = 0; i < kCuts; i++) {
			std::vector<char> bytes = original;
			bytes.resize(original.size() * size_t(i + 1) / (kCuts + 1));
			// A PNG whose pixel data is whole but whose 12-byte end chunk is cut off has lost
			// nothing of the picture.
			const bool onlyTheEndChunkIsCut =
				extension == ".png" && bytes.size() + 12 >= original.size();
			if (read(bytes).IsValid() && !onlyTheEndChunkIsCut)
				ADD_FAILURE() << "cut to " << bytes.size() << " of " << original.size()
							  << " bytes, it reads";
		}
		for (int i = 0; i < kFlips; i++) {
			std::vector<char> bytes = original;
			std::uniform_int_distribution<size_t> where(0, bytes.size() - 1);
			const int flips = 1 + i % 4;
			for (int k = 0; k < flips; k++)
				bytes[where(random)] ^= char(1 << (random() % 8));
			read(bytes);
		}
		if (pixels.end > pixels.begin) {
			int readBack = 0;
			for (int i = 0; i < kFlips; i++) {
				std::vector<char> bytes = original;
				std::uniform_int_distribution<size_t> where(pixels.begin, pixels.end - 1);
				const int flips = 1 + i % 4;
				for (int k = 0; k < flips; k++)
					bytes[where(random)] ^= char(1 << (random() % 8));
				const BRect bounds = read(bytes);
				if (bounds.IsValid()) {
					readBack++;
					EXPECT_TRUE(bounds == BRect(0, 0, 63, 47))
						<< "read as " << bounds.IntegerWidth() + 1 << " x "
						<< bounds.IntegerHeight() + 1;
				}
			}
			// Raw pixels read back whatever their values; a JPEG scan may break at a flipped
			// marker or code, but not at most of them.
			EXPECT_GE(readBack, extension == ".bmp" ? kFlips : kFlips / 2)
				<< "of " << kFlips << " pictures damaged in their pixel data only";
		}
		std::string printed = capture.Finish();
		if (extension == ".jxl") {
			// Debian's libjxl 0.7 is built to print a trace of every decoding failure on
			// standard error itself, past libvips; nothing else may print.
			printed = WithoutLinesStartingWith(printed, "./lib/jxl/");
		}
		EXPECT_EQ(printed, "");
	}
	EXPECT_EQ(pixelSources, 2) << "the BMP and the baseline JPEG";
	EXPECT_STREQ(vips_error_buffer(), "");
	RecordProperty("variants", variants);
	RecordProperty("loaded", loaded);
}

TEST(GetBitmapBadInput, NothingOfAPictureStaysInLibvipsOnceReturned)
{
	StartVips();
	TempFolder folder;
	std::vector<std::string> paths;
	// JPEGs that libjpeg reads alone, and pictures that libvips decodes. (Not WebP: libvips
	// gives back the last buffer of its reading from a thread of its own, a moment after the
	// reading returned.)
	const char* const kKinds[] = {".jpg", ".tif"};
	for (int i = 0; i < 6; i++) {
		Image image = TwoColours(1200 + i, 800, {200, 40, 40}, {40, 80, uint8(i * 30)});
		paths.push_back(folder.File(std::string("big").append(std::to_string(i)).append(
			kKinds[i % 2])));
		Save(image.get(), paths.back());
	}
	// libvips's workers give back the buffers of the saving above as they finish, after the
	// saving returned: only what the reading below leaves counts.
	for (int i = 0; i < 10000 && vips_tracked_get_mem() != 0; i++)
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	ASSERT_EQ(vips_tracked_get_mem(), 0u) << "the test's own saving holds memory in libvips";
	for (const std::string& path : paths) {
		SCOPED_TRACE(path);
		std::unique_ptr<BBitmap> bitmap(BTranslationUtils::GetBitmap(path.c_str()));
		ASSERT_NE(bitmap, nullptr);
		// Only the bitmap holds the pixels: no cached operation, no tracked pixel buffer, no
		// open file.
		EXPECT_EQ(vips_cache_get_size(), 0);
		EXPECT_EQ(vips_tracked_get_mem(), 0u);
		EXPECT_EQ(vips_tracked_get_files(), 0);
	}
}

}  // namespace
