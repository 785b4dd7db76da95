// The media kit, and the way of a picture into a movie:
//
//   BitmapMovie::CreateFile() (movie/)   a BMediaFile (FFmpegFileWriter) and its track:
//     FFmpegTrackWriter::Create()        the encoder, its colour tags and its converter
//                                        (FFmpegTrackWriter.h)                        [colour 2, 3]
//   BitmapWriter::WriteFile() (app/BitmapWriterRender.cpp), for each picture in the list:
//     BTranslationUtils::GetBitmap()     decodes it to B_RGB32 in sRGB                   [colour 1]
//     PicturePlacer::Draw()              draws it into the frame bitmap
//   BitmapMovie::WriteFrame()            commits the header at the first frame, then
//     BMediaTrack::WriteFrames()         one frame, or
//     BMediaTrack::WriteHeldFrame()      one picture shown for several frames
//   TrackWriter (MediaServices.h)        the services' track: FFmpegTrackWriter, or a test's
//                                        scripted one
//   FFmpegTrackWriter::Submit(), on the caller's thread, converts the picture into an encoder
//     frame, with the converter chosen when the track was made:
//       Yuv420Rows                       4:2:0 YUV, which most encoders take
//       PaletteQuantizer                 PAL8 (GIF), on quantizer threads of the track
//       swscale                          every other pixel format
//   the track's encoder thread           encodes the frames in order (EncodeJob(), Encode())
//   FFmpegFileWriter                     muxes the packets into the hidden file; CloseFile()
//                                        drains the encoder and moves the movie into place
//
// Colour is decided in three places, nowhere else:
//   1. Every picture becomes sRGB where it is read (platform/translation/VipsPictureReader.h):
//      its profile is applied, grey and deep pictures become 8-bit sRGB. Frames are sRGB from
//      there on.
//   2. The matrix, range and tags of an encoder's pictures come from colour_tags()
//      (FFmpegColour.h), by the encoder's rule and the frame's size; the same tags go on the
//      encoder, on each frame and into swscale.
//   3. FFmpegTrackWriter::SetUpConversion() picks the converter above for the encoder's pixel
//      format, set up with those tags (Yuv420Rows' matrix, convert_colours() for swscale).
//
// Held pictures: where the container keeps each frame's time (FFmpegTrackWriter's
// HoldsByTimestamps()), WriteHeldFrame() encodes the picture once, its packet lasting the frames
// it is held, and Finish() shows the last held picture once more in the movie's last frame
// (WriteClosingRepeat(); not in GIF or APNG, whose muxers give the last frame the delay of the
// one before it). Elsewhere (Ogg, MPEG streams, x264 in AVI) TrackWriter::WriteHeldFrame()
// writes it once for every frame.
//
// BMediaFile: a movie file being written, with its tracks.
//
// The movie is written to a hidden file beside the target and moved into place by CloseFile():
// a render that fails, is abandoned (the object deleted without CloseFile()) or is killed never
// truncates or replaces an existing file. Files left by a killed process are named
// ".frameloom-partial.<pid>.<n>.<name>" and removed the next time a movie is written to that
// folder.
#ifndef MEDIA_FILE_H
#define MEDIA_FILE_H

#include <EntryRef.h>
#include <MediaFormats.h>

#include <memory>
#include <vector>

class BMediaTrack;

namespace BPrivate::media {
class FileWriter;
}

class BMediaFile {
public:
	// A new movie of `format` for ref; flags must be 0.
	BMediaFile(const entry_ref* ref, const media_file_format* format, int32 flags = 0);
	// Without CloseFile() the movie is abandoned (see above).
	virtual ~BMediaFile();

	BMediaFile(const BMediaFile&) = delete;
	BMediaFile& operator=(const BMediaFile&) = delete;

	// B_OK when the movie can be written; else why not: B_BAD_VALUE (no ref or format, or a
	// format the services do not know), B_ENTRY_NOT_FOUND (no such folder), B_NOT_A_DIRECTORY,
	// B_IS_A_DIRECTORY (the target is a folder), B_NOT_ALLOWED (the target is a pipe, a device
	// or another file that is not a plain one), B_NAME_TOO_LONG, B_PERMISSION_DENIED,
	// B_READ_ONLY_DEVICE, ...
	status_t InitCheck() const;

	// A track owned by the file, or NULL when the encoder cannot be set up for that format, size
	// or rate (then LastTrackError() tells why). `format` is raw video; the services may fill in
	// fields (bytes_per_row when 0). One track per movie.
	BMediaTrack* CreateTrack(media_format* format, const media_codec_info* codec,
		uint32 flags = 0);
	status_t LastTrackError() const { return fTrackError; }
	int32 CountTracks() const { return int32(fTracks.size()); }

	// Opens the encoders and writes the container's header; once, after the tracks and before
	// the first frame.
	status_t CommitHeader();

	// Flushes the encoders, writes the trailer and moves the movie into place; the status is
	// that of the whole movie (a frame that failed to encode or store fails it too).
	status_t CloseFile();

private:
	std::unique_ptr<BPrivate::media::FileWriter> fWriter;
	std::vector<std::unique_ptr<BMediaTrack, void (*)(BMediaTrack*)>> fTracks;
	status_t fInitStatus = B_NO_INIT;
	status_t fTrackError = B_OK;
	bool fClosed = false;
};

#endif
