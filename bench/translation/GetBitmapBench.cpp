// Milliseconds per picture for BTranslationUtils::GetBitmap beside libjpeg-turbo's djpeg on the
// same JPEG files, measured in one run, interleaved, as the best of several rounds (the machine
// may be shared; the least disturbed round is the cost).
//
// What each side does: djpeg (a new process each time, as a person would run it) decodes to PPM,
// written once to /dev/null (decoding alone) and once to a file in memory (/dev/shm: decoding
// into fresh memory, as a bitmap must). GetBitmap decodes the same way (libjpeg-turbo through
// libvips), applies the orientation, colour profile and transparency rules, and fills a new
// B_RGB32 bitmap, four bytes a pixel. The process start of djpeg is measured on its own ("djpeg
// -version") so that it can be weighed.
#include <BenchFiles.h>

#include <Bitmap.h>
#include <TranslationUtils.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kRounds = 7;
constexpr const char* kDjpeg = "/usr/bin/djpeg";

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration duration)
{
	return std::chrono::duration<double, std::milli>(duration).count();
}

// The smallest value, or -1 when any round failed.
double Best(const std::vector<double>& values)
{
	if (std::find(values.begin(), values.end(), -1.0) != values.end())
		return -1;
	return *std::min_element(values.begin(), values.end());
}

// Runs the command with its output and messages to /dev/null; its time in milliseconds, or -1 when
// it failed.
double TimeCommand(const std::vector<std::string>& arguments)
{
	std::vector<char*> argv;
	for (const std::string& argument : arguments)
		argv.push_back(const_cast<char*>(argument.c_str()));
	argv.push_back(nullptr);
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
	const Clock::time_point start = Clock::now();
	pid_t pid;
	const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	if (spawned != 0)
		return -1;
	int status = 0;
	waitpid(pid, &status, 0);
	const Clock::time_point end = Clock::now();
	return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Milliseconds(end - start) : -1;
}

double TimeGetBitmap(const std::string& path, int* width, int* height)
{
	const Clock::time_point start = Clock::now();
	std::unique_ptr<BBitmap> bitmap(BTranslationUtils::GetBitmap(path.c_str()));
	const Clock::time_point end = Clock::now();
	if (bitmap == nullptr)
		return -1;
	*width = bitmap->PixelWidth();
	*height = bitmap->PixelHeight();
	return Milliseconds(end - start);
}

// A folder held in memory when there is one, so that djpeg's file costs memory, not a disc.
std::string MemoryFolder()
{
	if (access("/dev/shm", W_OK) == 0)
		return "/dev/shm";
	return std::filesystem::temp_directory_path().string();
}

}  // namespace

int main(int argc, char** argv)
{
	std::vector<std::string> folders(argv + 1, argv + argc);
	if (folders.empty())
		folders.push_back("/usr/share/backgrounds");
	const std::vector<std::string> files = bench_files_under(folders, {".jpg", ".jpeg"});
	if (files.empty()) {
		std::fprintf(stderr, "no JPEG files found (run bench/setup.sh)\n");
		return 1;
	}

	// One untimed pass: the files in the page cache, libvips started, djpeg's libraries loaded.
	for (const std::string& file : files) {
		int w, h;
		TimeGetBitmap(file, &w, &h);
		TimeCommand({kDjpeg, "-outfile", "/dev/null", file});
	}

	std::vector<double> startup;
	for (int round = 0; round < kRounds * 4; round++)
		startup.push_back(TimeCommand({kDjpeg, "-version"}));

	const std::string memoryFile = MemoryFolder() + "/translation-bench-" +
		std::to_string(getpid()) + ".ppm";
	std::printf("%-26s %11s %7s %9s %13s %6s %13s %6s\n", "picture", "size", "Mpixel",
		"GetBitmap", "djpeg to null", "ratio", "djpeg to shm", "ratio");
	double totalOurs = 0, totalPeer = 0, totalPeerFile = 0, totalMegapixels = 0;
	double logRatios = 0, logRatiosFile = 0;
	int failures = 0;
	for (const std::string& file : files) {
		std::vector<double> ours, peer, peerFile;
		int width = 0, height = 0;
		for (int round = 0; round < kRounds; round++) {
			ours.push_back(TimeGetBitmap(file, &width, &height));
			peer.push_back(TimeCommand({kDjpeg, "-outfile", "/dev/null", file}));
			peerFile.push_back(TimeCommand({kDjpeg, "-outfile", memoryFile, file}));
			unlink(memoryFile.c_str());
		}
		const double oursMs = Best(ours), peerMs = Best(peer), peerFileMs = Best(peerFile);
		if (oursMs < 0 || peerMs < 0 || peerFileMs < 0) {
			std::printf("%-26s failed (GetBitmap %s, djpeg %s)\n",
				std::filesystem::path(file).filename().c_str(), oursMs < 0 ? "NULL" : "ok",
				peerMs < 0 || peerFileMs < 0 ? "failed" : "ok");
			failures++;
			continue;
		}
		const double megapixels = double(width) * height / 1e6;
		std::printf("%-26s %5dx%-5d %7.2f %9.1f %13.1f %6.2f %13.1f %6.2f\n",
			std::filesystem::path(file).filename().c_str(), width, height, megapixels, oursMs,
			peerMs, oursMs / peerMs, peerFileMs, oursMs / peerFileMs);
		totalOurs += oursMs;
		totalPeer += peerMs;
		totalPeerFile += peerFileMs;
		totalMegapixels += megapixels;
		logRatios += std::log(oursMs / peerMs);
		logRatiosFile += std::log(oursMs / peerFileMs);
	}
	const size_t measured = files.size() - size_t(failures);
	std::printf("\n%zu pictures, %.1f Mpixel, best of %d rounds each\n", measured,
		totalMegapixels, kRounds);
	std::printf("GetBitmap: %.1f ms per picture (%.2f ms per Mpixel)\n", totalOurs / measured,
		totalOurs / totalMegapixels);
	const double start = Best(startup);
	std::printf("djpeg to /dev/null: %.1f ms per picture (%.2f ms per Mpixel)\n",
		totalPeer / measured, totalPeer / totalMegapixels);
	std::printf("djpeg to /dev/shm:  %.1f ms per picture (%.2f ms per Mpixel)\n",
		totalPeerFile / measured, totalPeerFile / totalMegapixels);
	std::printf("djpeg's process start (djpeg -version): %.1f ms\n", start);
	std::printf("ratio GetBitmap / djpeg to /dev/null: %.2f (%.2f without djpeg's process start)\n",
		totalOurs / totalPeer, totalOurs / (totalPeer - start * measured));
	std::printf("ratio GetBitmap / djpeg to /dev/shm:  %.2f (%.2f without djpeg's process start)\n",
		totalOurs / totalPeerFile, totalOurs / (totalPeerFile - start * measured));
	// The ratios above weigh pictures by their time (the largest dominate); here each counts once.
	std::printf("geometric mean of the pictures' ratios: %.2f to /dev/null, %.2f to /dev/shm\n",
		std::exp(logRatios / double(measured)), std::exp(logRatiosFile / double(measured)));

	// The other pictures of the same packages (GNOME's are WebP and SVG), for what loading them
	// costs; djpeg has nothing to say about them.
	const std::vector<std::string> others = bench_files_under(folders,
		{".png", ".webp", ".svg", ".jxl", ".heic", ".avif", ".tif", ".tiff", ".gif"});
	if (!others.empty())
		std::printf("\n%-26s %11s %9s   (other formats, GetBitmap only)\n", "picture", "size", "ms");
	for (const std::string& file : others) {
		std::vector<double> ours;
		int width = 0, height = 0;
		for (int round = 0; round < 3; round++)
			ours.push_back(TimeGetBitmap(file, &width, &height));
		const double oursMs = Best(ours);
		if (oursMs < 0) {
			std::printf("%-26s failed (NULL)\n", std::filesystem::path(file).filename().c_str());
			failures++;
			continue;
		}
		std::printf("%-26s %5dx%-5d %9.1f\n", std::filesystem::path(file).filename().c_str(),
			width, height, oursMs);
	}
	return failures == 0 ? 0 : 1;
}
