// What the media tests share: a temporary folder, the records the program hands the media kit,
// and frames of known content.
#ifndef MEDIA_TEST_SUPPORT_H
#define MEDIA_TEST_SUPPORT_H

#include <EntryRef.h>
#include <MediaFormats.h>

#include <cstdint>
#include <string>
#include <vector>

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
	TempFolder();
	~TempFolder();
	TempFolder(const TempFolder&) = delete;
	TempFolder& operator=(const TempFolder&) = delete;

	const std::string& Path() const { return fPath; }
	std::string File(const std::string& name) const { return fPath + "/" + name; }
	entry_ref Ref(const std::string& name) const;
	// The names in the folder, sorted.
	std::vector<std::string> Entries() const;

private:
	std::string fPath;
};

// Raw B_RGB32 video as the program describes its frames.
media_format raw_video(uint32 width, uint32 height, float rate = 25.0f);

// The file format whose muxer is `muxer` ("avi"), and one of its encoders by FFmpeg name.
bool find_file_format(const char* muxer, media_file_format* format);
bool find_encoder(const media_file_format& format, const char* name, media_codec_info* info);

// Every format and encoder pair on offer, as the program walks them: muxer and encoder names.
struct OfferedPair {
	std::string muxer;
	std::string encoder;
};
std::vector<OfferedPair> offered_pairs();

// `name` with everything but letters and digits made '_', for a GoogleTest case name.
std::string test_name(std::string name);

// One frame of one colour, blue green red unused.
std::vector<uint8_t> solid_frame(int width, int height, uint8_t red, uint8_t green,
	uint8_t blue);
// A frame with detail at every scale (gradients, edges, fine texture), the same on every run.
std::vector<uint8_t> detailed_frame(int width, int height);
// A frame that looks like a photo, the same on every run: a sky's smooth gradient, soft-edged
// shapes and ground textured at several scales, each scene in its own colours (0: blue sky over
// a meadow, 1: a sunset, 2: a red flower, 3: grey stone; others repeat them).
std::vector<uint8_t> photo_like_frame(int width, int height, int scene);

// ffprobe's values of entries ("format=duration", "stream=codec_name,width,height") for the
// movie's first video stream, one a line, the last line's end cut; "" when it has none.
std::string probe_video(const std::string& movie, const std::string& entries);

// The names in a folder, hidden ones too, sorted; none when it cannot be read.
std::vector<std::string> folder_entries(const std::string& path);

std::string read_whole_file(const std::string& path);
void write_whole_file(const std::string& path, const std::string& content);

#endif
