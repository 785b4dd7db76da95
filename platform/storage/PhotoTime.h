// When a photo was taken, for putting pictures in the order they were shot: the time its camera
// wrote into its EXIF data (DateTimeOriginal, with SubSecTimeOriginal's fraction of a second and
// OffsetTimeOriginal's offset from UTC where present), read from a JPEG's APP1 segment, a PNG's
// eXIf chunk, a WebP's EXIF chunk or a TIFF file (and the raw formats built on TIFF); else the
// file's modification time. A time without an offset is taken as this machine's local time.
// Only the first bytes of a file that hold such data are read, never the pixels.
#ifndef PHOTO_TIME_H
#define PHOTO_TIME_H

#include <SupportDefs.h>

#include <cstddef>

enum photo_time_source {
	B_PHOTO_TIME_TAKEN,
	B_PHOTO_TIME_MODIFIED,
};

// Nanoseconds since 1970-01-01 00:00 UTC into *nanoseconds, and where the time came from into
// *source (when not NULL). B_ENTRY_NOT_FOUND (or the error of stat()) when the file cannot be
// reached at all: then it has no time.
status_t get_photo_time(const char* path, int64* nanoseconds,
	photo_time_source* source = NULL);

// The EXIF time of the TIFF structure (an EXIF block after its "Exif\0\0" header) of size bytes
// at data: B_OK, or B_ENTRY_NOT_FOUND when it holds no usable DateTimeOriginal, or B_BAD_DATA.
// Never reads outside the block.
status_t get_exif_time(const uint8* data, size_t size, int64* nanoseconds);

#endif
