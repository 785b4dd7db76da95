// The picture path of a render beside its peers, in one run: real photos into a 768 x 576 movie.
//
// Frameloom's side does for every picture what the application's rendering loop does, without
// the window: BTranslationUtils::GetBitmap(path, NULL), BView::DrawBitmap(picture,
// frame->Bounds()) into a 768 x 576 B_RGB32 frame bitmap that accepts views, delete picture,
// then the frame written as a key frame through BitmapMovie, MPEG-4 at quality 0.8 into an AVI.
// Beside it, on the same files in the same order: the ffmpeg command line doing the same job
// (image2 -> scale=768:576 -> mpeg4 -q:v 3 -g 1), djpeg decoding each file at full size (the
// floor of any design that decodes every picture whole) and at the smallest of 1/2, 1/4 and 1/8
// that still gives 768 x 576, and libjpeg-turbo in one process and one thread: decoding whole,
// reading the coefficients only, decoding at the reduced scale.
//
// Every side is a process of its own, timed from its start to its end, with its peak memory
// (VmHWM, from wait4) and its processor time; the sides take turns, round after round, and the
// best round of each counts (the machine may be shared; the least disturbed round is the cost).
//
// pictures_bench [--rounds N] [--repeat R] [FOLDER...]   (default: 5 rounds, each photo 6
//     times, the JPEGs under /usr/share/backgrounds)
// pictures_bench render LIST OUTPUT.avi [BUDGET_MB]      (Frameloom's side alone; the
//     read-ahead's memory budget in megabytes, the application's unless given)
// pictures_bench libjpeg LIST                            (the in-process decodes alone)
#include <BenchFiles.h>
#include <BenchMedia.h>
#include <BitmapMovie.h>

#include <Bitmap.h>
#include <List.h>
#include <PictureReadAhead.h>
#include <TranslationUtils.h>
#include <View.h>

#include <jpeglib.h>

#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kFrameWidth = 768;
constexpr int kFrameHeight = 576;
constexpr float kQuality = 0.8f;
constexpr const char* kFfmpeg = "/usr/bin/ffmpeg";
constexpr const char* kDjpeg = "/usr/bin/djpeg";

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration duration)
{
	return std::chrono::duration<double>(duration).count();
}

std::vector<std::string> ReadList(const char* path)
{
	std::vector<std::string> list;
	std::ifstream in(path);
	for (std::string line; std::getline(in, line);) {
		if (!line.empty())
			list.push_back(line);
	}
	return list;
}

// ---- Frameloom's side -------------------------------------------------------------------------

int Render(const char* listPath, const std::string& output, size_t budget)
{
	const std::vector<std::string> paths = ReadList(listPath);
	const Clock::time_point start = Clock::now();

	media_format trackFormat = bench_raw_video(kFrameWidth, kFrameHeight);
	media_file_format fileFormat;
	media_codec_info codec;
	if (!bench_find_format("avi", &fileFormat)
		|| !bench_find_encoder(fileFormat, trackFormat, "mpeg4", &codec)) {
		std::fprintf(stderr, "MPEG-4 in AVI is not on offer\n");
		return 2;
	}

	BBitmap frame(BRect(0, 0, kFrameWidth - 1, kFrameHeight - 1), B_BITMAP_ACCEPTS_VIEWS,
		B_RGB32, B_ANY_BYTES_PER_ROW, B_MAIN_SCREEN_ID);
	if (!frame.IsValid() || frame.Bits() == NULL)
		return 2;
	trackFormat.u.raw_video.display.bytes_per_row = uint32(frame.BytesPerRow());
	BitmapMovie movie(kFrameWidth, kFrameHeight, B_RGB32);
	const std::filesystem::path outputPath(output);
	entry_ref ref;
	ref.set_directory_path(outputPath.parent_path().c_str());
	ref.set_name(outputPath.filename().c_str());
	status_t status = movie.CreateFile(ref, fileFormat, trackFormat, codec, -1.0f);
	if (status != B_OK) {
		std::fprintf(stderr, "CreateFile: %s\n", strerror(status));
		return 1;
	}
	movie.GetTrack()->SetQuality(kQuality);

	BView* view = new BView(frame.Bounds(), "bitmap view", B_FOLLOW_LEFT | B_FOLLOW_TOP,
		B_WILL_DRAW);
	view->SetPenSize(1.0);
	frame.AddChild(view);
	const BRect dst = frame.Bounds();

	// As the application does: the pictures read ahead on the worker pool, in the loop's order;
	// "reading" below is then the time the loop waits for the next one.
	BList list;
	for (const std::string& path : paths)
		list.AddItem(const_cast<char*>(path.c_str()));
	BPrivate::PictureReadAhead::Start(&list, kFrameWidth, kFrameHeight, budget);
	Clock::duration reading{}, drawing{}, writing{};
	for (const std::string& path : paths) {
		frame.Lock();
		const Clock::time_point t0 = Clock::now();
		BBitmap* picture = BTranslationUtils::GetBitmap(path.c_str(), NULL);
		const Clock::time_point t1 = Clock::now();
		if (picture != NULL) {
			view->DrawBitmap(picture, dst);
			delete picture;
		}
		view->Sync();
		frame.Unlock();
		const Clock::time_point t2 = Clock::now();
		reading += t1 - t0;
		drawing += t2 - t1;
		if (picture == NULL) {
			std::fprintf(stderr, "ERROR:  unable to read picture \"%s\"\n", path.c_str());
			return 1;
		}
		frame.LockBits(NULL);
		status = movie.WriteFrame(&frame, true);
		frame.UnlockBits();
		writing += Clock::now() - t2;
		if (status != B_OK) {
			std::fprintf(stderr, "WriteFrame: %s\n", strerror(status));
			return 1;
		}
	}
	BPrivate::PictureReadAhead::Stop();
	frame.RemoveChild(view);
	delete view;
	const Clock::time_point closing = Clock::now();
	status = movie.CloseFile();
	const Clock::time_point end = Clock::now();
	if (status != B_OK) {
		std::fprintf(stderr, "CloseFile: %s\n", strerror(status));
		return 1;
	}
	// What the driver reads: the parts of the time inside the process.
	std::printf("%.4f %.4f %.4f %.4f %.4f\n", Seconds(end - start), Seconds(reading),
		Seconds(drawing), Seconds(writing), Seconds(end - closing));
	return 0;
}

// ---- libjpeg-turbo in one process ---------------------------------------------------------------

struct JpegErrors {
	jpeg_error_mgr pub;
	std::jmp_buf jump;
};

[[noreturn]] void JpegFail(j_common_ptr info)
{
	std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

enum class Decode { kWhole, kCoefficients, kScaled };

// The smallest of 1/2, 1/4 and 1/8 (as a denominator) that leaves at least the frame's size; 1
// when none does.
int ScaleDenominator(int width, int height)
{
	for (int denominator = 8; denominator > 1; denominator /= 2) {
		if ((width + denominator - 1) / denominator >= kFrameWidth
			&& (height + denominator - 1) / denominator >= kFrameHeight)
			return denominator;
	}
	return 1;
}

// One file decoded as asked; false when libjpeg failed. The pixels go to fresh memory, as a
// bitmap's would.
bool DecodeJpeg(const std::string& path, Decode how, int* denominator)
{
	std::FILE* file = std::fopen(path.c_str(), "rb");
	if (file == nullptr)
		return false;
	jpeg_decompress_struct info;
	JpegErrors errors;
	info.err = jpeg_std_error(&errors.pub);
	errors.pub.error_exit = JpegFail;
	std::vector<JSAMPLE>* pixels = new std::vector<JSAMPLE>;
	if (setjmp(errors.jump) != 0) {
		jpeg_destroy_decompress(&info);
		std::fclose(file);
		delete pixels;
		return false;
	}
	jpeg_create_decompress(&info);
	jpeg_stdio_src(&info, file);
	jpeg_read_header(&info, TRUE);
	*denominator = ScaleDenominator(int(info.image_width), int(info.image_height));
	if (how == Decode::kCoefficients) {
		jpeg_read_coefficients(&info);
	} else {
		info.scale_num = 1;
		info.scale_denom = how == Decode::kScaled ? unsigned(*denominator) : 1;
		jpeg_start_decompress(&info);
		const size_t row = size_t(info.output_width) * size_t(info.output_components);
		pixels->resize(row * info.output_height);
		while (info.output_scanline < info.output_height) {
			JSAMPROW rows[1] = {pixels->data() + row * info.output_scanline};
			jpeg_read_scanlines(&info, rows, 1);
		}
	}
	jpeg_finish_decompress(&info);
	jpeg_destroy_decompress(&info);
	std::fclose(file);
	delete pixels;
	return true;
}

int Libjpeg(const char* listPath)
{
	const std::vector<std::string> paths = ReadList(listPath);
	double seconds[3] = {};
	for (Decode how : {Decode::kWhole, Decode::kCoefficients, Decode::kScaled}) {
		const Clock::time_point start = Clock::now();
		for (const std::string& path : paths) {
			int denominator = 1;
			if (!DecodeJpeg(path, how, &denominator))
				return 1;
		}
		seconds[int(how)] = Seconds(Clock::now() - start);
	}
	std::printf("%.4f %.4f %.4f\n", seconds[0], seconds[1], seconds[2]);
	return 0;
}

// ---- the driver ---------------------------------------------------------------------------------

struct Run {
	double seconds = -1;  // -1: failed
	double cpu = 0;
	long peakKilobytes = 0;
	std::string output;
};

// Runs a command to its end: its time, processor time and peak memory; its standard output
// kept when asked, else thrown away, and its messages shown.
Run Spawn(const std::vector<std::string>& arguments, bool keepOutput)
{
	Run run;
	std::vector<char*> argv;
	for (const std::string& argument : arguments)
		argv.push_back(const_cast<char*>(argument.c_str()));
	argv.push_back(nullptr);
	int pipeFds[2] = {-1, -1};
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	if (keepOutput) {
		if (pipe(pipeFds) != 0)
			return run;
		posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
		posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
		posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
	} else {
		posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
	}
	const Clock::time_point start = Clock::now();
	pid_t pid;
	const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	if (keepOutput)
		close(pipeFds[1]);
	if (spawned != 0) {
		if (keepOutput)
			close(pipeFds[0]);
		return run;
	}
	if (keepOutput) {
		char buffer[4096];
		ssize_t length;
		while ((length = read(pipeFds[0], buffer, sizeof(buffer))) > 0)
			run.output.append(buffer, size_t(length));
		close(pipeFds[0]);
	}
	int status = 0;
	struct rusage usage;
	wait4(pid, &status, 0, &usage);
	const Clock::time_point end = Clock::now();
	if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
		run.seconds = Seconds(end - start);
		run.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
			+ double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
		run.peakKilobytes = usage.ru_maxrss;
	}
	return run;
}

// djpeg on every picture in turn, one process each, as a person would run it.
Run DjpegAll(const std::vector<std::string>& paths, const std::vector<int>& denominators,
	bool scaled)
{
	Run total;
	total.seconds = 0;
	for (size_t i = 0; i < paths.size(); i++) {
		std::vector<std::string> arguments = {kDjpeg};
		if (scaled && denominators[i] > 1)
			arguments.insert(arguments.end(), {"-scale", "1/" + std::to_string(denominators[i])});
		arguments.insert(arguments.end(), {"-outfile", "/dev/null", paths[i]});
		const Run run = Spawn(arguments, false);
		if (run.seconds < 0)
			return Run{};
		total.seconds += run.seconds;
		total.cpu += run.cpu;
		total.peakKilobytes = std::max(total.peakKilobytes, run.peakKilobytes);
	}
	return total;
}

bool JpegSize(const std::string& path, int* width, int* height)
{
	std::FILE* file = std::fopen(path.c_str(), "rb");
	if (file == nullptr)
		return false;
	jpeg_decompress_struct info;
	JpegErrors errors;
	info.err = jpeg_std_error(&errors.pub);
	errors.pub.error_exit = JpegFail;
	if (setjmp(errors.jump) != 0) {
		jpeg_destroy_decompress(&info);
		std::fclose(file);
		return false;
	}
	jpeg_create_decompress(&info);
	jpeg_stdio_src(&info, file);
	jpeg_read_header(&info, TRUE);
	*width = int(info.image_width);
	*height = int(info.image_height);
	jpeg_destroy_decompress(&info);
	std::fclose(file);
	return true;
}

struct Side {
	std::string name;
	std::vector<Run> runs;

	// The best round (all must have worked), or a failed run.
	Run Best() const
	{
		Run best;
		for (const Run& run : runs) {
			if (run.seconds < 0)
				return Run{};
			if (best.seconds < 0 || run.seconds < best.seconds)
				best = run;
		}
		return best;
	}

	double Median() const
	{
		std::vector<double> seconds;
		for (const Run& run : runs)
			seconds.push_back(run.seconds);
		std::sort(seconds.begin(), seconds.end());
		return seconds.empty() ? -1 : seconds[seconds.size() / 2];
	}

	long Peak() const
	{
		long peak = 0;
		for (const Run& run : runs)
			peak = std::max(peak, run.peakKilobytes);
		return peak;
	}
};

std::vector<double> Numbers(const std::string& text)
{
	std::vector<double> numbers;
	std::istringstream in(text);
	for (double value; in >> value;)
		numbers.push_back(value);
	return numbers;
}

int Drive(int rounds, int repeat, std::vector<std::string> folders, const char* self)
{
	if (folders.empty())
		folders.push_back("/usr/share/backgrounds");
	const std::vector<std::string> photos = bench_files_under(folders, {".jpg", ".jpeg"});
	if (photos.empty()) {
		std::fprintf(stderr, "no JPEG files found (run bench/setup.sh)\n");
		return 1;
	}

	char pattern[] = "/tmp/frameloom-pictures-XXXXXX";
	if (mkdtemp(pattern) == nullptr)
		return 1;
	const std::string work = pattern;
	// The photos in turn, each used `repeat` times, named in order for ffmpeg's image2 reader.
	std::vector<std::string> sequence;
	std::vector<int> denominators;
	std::map<int, int> scaleCount;
	int smallest[2] = {0, 0}, largest[2] = {0, 0};
	{
		std::ofstream list(work + "/list");
		for (int r = 0; r < repeat; r++) {
			for (const std::string& photo : photos) {
				char name[32];
				std::snprintf(name, sizeof(name), "/p%04zu.jpg", sequence.size());
				const std::string link = work + name;
				std::filesystem::create_symlink(photo, link);
				sequence.push_back(link);
				list << link << '\n';
				int width = 0, height = 0;
				if (!JpegSize(photo, &width, &height)) {
					std::fprintf(stderr, "%s: not a JPEG libjpeg reads\n", photo.c_str());
					return 1;
				}
				denominators.push_back(ScaleDenominator(width, height));
				scaleCount[denominators.back()]++;
				if (smallest[0] == 0 || width * height < smallest[0] * smallest[1])
					smallest[0] = width, smallest[1] = height;
				if (width * height > largest[0] * largest[1])
					largest[0] = width, largest[1] = height;
			}
		}
	}
	const std::string listPath = work + "/list";
	const std::string ours = work + "/frameloom.avi";
	const std::string theirs = work + "/ffmpeg.avi";

	std::printf("%zu photos, each used %d times: %zu pictures of %dx%d to %dx%d, into %dx%d\n",
		photos.size(), repeat, sequence.size(), smallest[0], smallest[1], largest[0], largest[1],
		kFrameWidth, kFrameHeight);
	std::printf("reduced scales that still give %dx%d:", kFrameWidth, kFrameHeight);
	for (const auto& [denominator, count] : scaleCount)
		std::printf("  1/%d: %d pictures", denominator, count);
	std::printf("\n%d rounds, the sides taking turns; best round counts\n\n", rounds);
	std::fflush(stdout);

	Side frameloom{"Frameloom: GetBitmap + DrawBitmap + MPEG-4 q0.8", {}};
	Side ffmpeg{"ffmpeg: image2, scale=768:576, mpeg4 -q:v 3 -g 1", {}};
	Side djpegWhole{"djpeg, full size, to /dev/null", {}};
	Side djpegScaled{"djpeg -scale 1/2, 1/4, 1/8 as above", {}};
	std::vector<std::vector<double>> insides, libjpeg;
	long ourBytes = 0, theirBytes = 0;
	for (int round = 0; round < rounds; round++) {
		std::filesystem::remove(ours);
		Run run = Spawn({self, "render", listPath, ours}, true);
		frameloom.runs.push_back(run);
		insides.push_back(Numbers(run.output));
		ourBytes = long(std::filesystem::exists(ours) ? std::filesystem::file_size(ours) : 0);

		std::filesystem::remove(theirs);
		ffmpeg.runs.push_back(Spawn({kFfmpeg, "-nostdin", "-hide_banner", "-loglevel", "error",
			"-y", "-f", "image2", "-i", work + "/p%04d.jpg", "-vf", "scale=768:576", "-c:v",
			"mpeg4", "-q:v", "3", "-g", "1", theirs}, false));
		theirBytes =
			long(std::filesystem::exists(theirs) ? std::filesystem::file_size(theirs) : 0);

		djpegWhole.runs.push_back(DjpegAll(sequence, denominators, false));
		djpegScaled.runs.push_back(DjpegAll(sequence, denominators, true));
		libjpeg.push_back(Numbers(Spawn({self, "libjpeg", listPath}, true).output));
	}

	const Run ffmpegBest = ffmpeg.Best();
	const Run floor = djpegWhole.Best();
	std::printf("%-52s %8s %8s %8s %9s %9s %8s\n", "side", "best s", "median s", "CPU s",
		"/ ffmpeg", "/ djpeg", "VmHWM MB");
	for (const Side* side : {&frameloom, &ffmpeg, &djpegWhole, &djpegScaled}) {
		const Run best = side->Best();
		if (best.seconds < 0) {
			std::printf("%-52s failed\n", side->name.c_str());
			continue;
		}
		std::printf("%-52s %8.2f %8.2f %8.2f %9.2f %9.2f %8.1f\n", side->name.c_str(),
			best.seconds, side->Median(), best.cpu, best.seconds / ffmpegBest.seconds,
			best.seconds / floor.seconds, double(side->Peak()) / 1024);
	}

	// Of the best rounds, the in-process figures.
	const Run ourBest = frameloom.Best();
	size_t bestRound = 0;
	for (size_t i = 0; i < frameloom.runs.size(); i++) {
		if (frameloom.runs[i].seconds == ourBest.seconds)
			bestRound = i;
	}
	if (insides[bestRound].size() == 5) {
		const std::vector<double>& in = insides[bestRound];
		std::printf("\nFrameloom's best round inside: %.2f s: GetBitmap %.2f s, DrawBitmap %.2f s, "
			"WriteFrame %.2f s, CloseFile %.2f s\n", in[0], in[1], in[2], in[3], in[4]);
	}
	double best[3] = {1e9, 1e9, 1e9};
	for (const std::vector<double>& in : libjpeg) {
		for (size_t k = 0; k < 3 && in.size() == 3; k++)
			best[k] = std::min(best[k], in[k]);
	}
	std::printf("libjpeg-turbo in one process, one thread (best rounds): whole %.2f s, "
		"coefficients only %.2f s, reduced scale %.2f s; coefficients then reduced %.2f s "
		"(%.2f of whole)\n", best[0], best[1], best[2], best[1] + best[2],
		(best[1] + best[2]) / best[0]);
	std::printf("movies: Frameloom %ld bytes, ffmpeg %ld bytes\n", ourBytes, theirBytes);

	const bool fast = ourBest.seconds >= 0 && ourBest.seconds <= 0.65 * ffmpegBest.seconds;
	const bool underFloor = ourBest.seconds >= 0 && ourBest.seconds < floor.seconds;
	const bool small = frameloom.Peak() <= 120 * 1024;
	std::printf("\ngoals: <= 0.65 of ffmpeg's time: %s; under djpeg's full-size decoding: %s; "
		"VmHWM <= 120 MB: %s\n", fast ? "met" : "NOT met", underFloor ? "met" : "NOT met",
		small ? "met" : "NOT met");

	std::error_code ignored;
	std::filesystem::remove_all(work, ignored);
	return ourBest.seconds >= 0 && ffmpegBest.seconds >= 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
	if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "render") == 0) {
		const size_t budget = argc == 5 ? size_t(std::atol(argv[4])) << 20
			: BPrivate::PictureReadAhead::kDefaultBudget;
		return Render(argv[2], argv[3], budget);
	}
	if (argc == 3 && std::strcmp(argv[1], "libjpeg") == 0)
		return Libjpeg(argv[2]);
	int rounds = 5, repeat = 6;
	std::vector<std::string> folders;
	for (int i = 1; i < argc; i++) {
		if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
			rounds = std::max(1, std::atoi(argv[++i]));
		else if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc)
			repeat = std::max(1, std::atoi(argv[++i]));
		else
			folders.push_back(argv[i]);
	}
	char self[4096];
	const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
	if (length <= 0)
		return 1;
	self[length] = '\0';
	return Drive(rounds, repeat, folders, self);
}
