// Milliseconds per picture for BTranslationUtils::GetBitmap beside libjpeg-turbo's djpeg on the
// same JPEG files, measured in one run, interleaved, as the best of several rounds (the machine
// may be shared; the least disturbed round is the cost).
//
// What each side does: djpeg (a new process each time, as a person would run it) decodes to
// PPM and writes it to /dev/null. GetBitmap decodes the same way (libjpeg-turbo through libvips),
// and also applies the orientation, colour profile and transparency rules and converts to the
// B_RGB32 layout in a new bitmap. The process start of djpeg is measured on its own ("djpeg
// -version") so that it can be weighed.
#include <Bitmap.h>
#include <TranslationUtils.h>

#include <algorithm>
#include <chrono>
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

// Runs the command with its output and messages to /dev/null; its time in milliseconds, or -1 when it failed.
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

std::vector<std::string> Jpegs(const std::vector<std::string>& folders)
{
	std::vector<std::string> found;
	for (const std::string& folder : folders) {
		std::error_code error;
		for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
			 !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
			std::string extension = it->path().extension().string();
			std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
			if (it->is_regular_file() && (extension == ".jpg" || extension == ".jpeg"))
				found.push_back(it->path().string());
		}
	}
	std::sort(found.begin(), found.end());
	return found;
}

}  // namespace

int main(int argc, char** argv)
{
	std::vector<std::string> folders(argv + 1, argv + argc);
	if (folders.empty())
		folders.push_back("/usr/share/backgrounds");
	const std::vector<std::string> files = Jpegs(folders);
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

	std::printf("%-28s %11s %8s %12s %10s %7s\n", "picture", "size", "Mpixel", "GetBitmap ms",
		"djpeg ms", "ratio");
	double totalOurs = 0, totalPeer = 0, totalMegapixels = 0;
	int failures = 0;
	for (const std::string& file : files) {
		std::vector<double> ours, peer;
		int width = 0, height = 0;
		for (int round = 0; round < kRounds; round++) {
			ours.push_back(TimeGetBitmap(file, &width, &height));
			peer.push_back(TimeCommand({kDjpeg, "-outfile", "/dev/null", file}));
		}
		const double oursMs = Best(ours), peerMs = Best(peer);
		if (oursMs < 0 || peerMs < 0) {
			std::printf("%-28s failed (GetBitmap %s, djpeg %s)\n",
				std::filesystem::path(file).filename().c_str(), oursMs < 0 ? "NULL" : "ok",
				peerMs < 0 ? "failed" : "ok");
			failures++;
			continue;
		}
		const double megapixels = double(width) * height / 1e6;
		std::printf("%-28s %5dx%-5d %8.2f %12.1f %10.1f %7.2f\n",
			std::filesystem::path(file).filename().c_str(), width, height, megapixels, oursMs,
			peerMs, oursMs / peerMs);
		totalOurs += oursMs;
		totalPeer += peerMs;
		totalMegapixels += megapixels;
	}
	const size_t measured = files.size() - size_t(failures);
	std::printf("\n%zu pictures, %.1f Mpixel, best of %d rounds each\n", measured,
		totalMegapixels, kRounds);
	std::printf("GetBitmap: %.1f ms per picture (%.2f ms per Mpixel)\n", totalOurs / measured,
		totalOurs / totalMegapixels);
	std::printf("djpeg:     %.1f ms per picture (%.2f ms per Mpixel), of which process start "
				"(djpeg -version) %.1f ms\n",
		totalPeer / measured, totalPeer / totalMegapixels, Best(startup));
	std::printf("ratio GetBitmap / djpeg: %.2f (%.2f with djpeg's process start taken off)\n",
		totalOurs / totalPeer, totalOurs / (totalPeer - Best(startup) * measured));
	return failures == 0 ? 0 : 1;
}
