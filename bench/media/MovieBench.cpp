// Encodes raw B_RGB32 frames into a movie through BitmapMovie, as the program does (each frame
// copied into the frame bitmap, then written as a key frame), and prints the seconds the movie
// took (run.sh times the whole command, as it does ffmpeg).
//
// movie_bench FRAMES.raw WIDTH HEIGHT COUNT MUXER ENCODER QUALITY OUTPUT [HOLD]
// The raw file holds whole frames; they are used in turn, from the start again when they run
// out, until COUNT frames are written, each shown for HOLD frames of the movie (default 1).
#include <BenchMedia.h>
#include <BitmapMovie.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
	if (argc != 9 && argc != 10) {
		fprintf(stderr,
			"usage: %s FRAMES.raw WIDTH HEIGHT COUNT MUXER ENCODER QUALITY OUTPUT [HOLD]\n",
			argv[0]);
		return 2;
	}
	const int width = atoi(argv[2]);
	const int height = atoi(argv[3]);
	const int count = atoi(argv[4]);
	const float quality = float(atof(argv[7]));
	const std::string output = argv[8];
	const int hold = argc == 10 ? atoi(argv[9]) : 1;

	// Read whole, in one piece: ffmpeg reads its input as fast.
	std::ifstream in(argv[1], std::ios::binary | std::ios::ate);
	std::vector<char> raw(in ? size_t(in.tellg()) : 0);
	in.seekg(0);
	if (!in.read(raw.data(), std::streamsize(raw.size())))
		raw.clear();
	const size_t frameBytes = size_t(width) * size_t(height) * 4;
	const size_t frames = raw.size() / frameBytes;
	if (width <= 0 || height <= 0 || count <= 0 || frames == 0 || hold < 1) {
		fprintf(stderr, "no frames of %d x %d in %s\n", width, height, argv[1]);
		return 2;
	}

	media_format trackFormat = bench_raw_video(uint32(width), uint32(height));

	media_file_format format;
	media_codec_info codec;
	if (!bench_find_format(argv[5], &format)
		|| !bench_find_encoder(format, trackFormat, argv[6], &codec)) {
		fprintf(stderr, "%s in %s is not on offer\n", argv[6], argv[5]);
		return 2;
	}
	std::string folder = output.substr(0, output.rfind('/'));
	entry_ref ref;
	ref.set_directory_path(folder.empty() ? "/" : folder.c_str());
	ref.set_name(output.substr(output.rfind('/') + 1).c_str());

	BitmapMovie movie(float(width), float(height), B_RGB32);
	BBitmap frame(BRect(0, 0, width - 1, height - 1), B_RGB32);
	if (!frame.IsValid() || size_t(frame.BytesPerRow()) != size_t(width) * 4) {
		fprintf(stderr, "no frame bitmap\n");
		return 2;
	}

	auto start = std::chrono::steady_clock::now();
	status_t status = movie.CreateFile(ref, format, trackFormat, codec, -1.0f);
	if (status == B_OK)
		status = movie.GetTrack()->SetQuality(quality);
	for (int i = 0; i < count && status == B_OK; i++) {
		memcpy(frame.Bits(), raw.data() + (size_t(i) % frames) * frameBytes, frameBytes);
		status = movie.WriteFrame(&frame, true, hold);
	}
	status_t closeStatus = movie.CloseFile();
	if (status == B_OK)
		status = closeStatus;
	double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
		.count();
	if (status != B_OK) {
		fprintf(stderr, "writing failed: 0x%x (%s)\n", unsigned(status), strerror(status));
		return 1;
	}
	printf("%.3f\n", seconds);
	return 0;
}
