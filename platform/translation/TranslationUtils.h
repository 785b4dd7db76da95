// BTranslationUtils: one-call loading of pictures through a translator roster.
#ifndef TRANSLATION_UTILS_H
#define TRANSLATION_UTILS_H

#include <SupportDefs.h>

class BBitmap;
class BTranslatorRoster;
struct entry_ref;

class BTranslationUtils {
public:
	BTranslationUtils() = delete;

	// Reads the picture file at path (a file path: this platform has no application
	// resources to look in first) into a new B_RGB32 bitmap that the caller deletes, upright,
	// in sRGB, with transparency composited over black; NULL when the file cannot be read as a
	// picture (missing, a folder, empty, damaged, not a picture, or larger than a bitmap can
	// be). "/boot/home" at the start of path names the home folder, as everywhere on this
	// platform. roster NULL means BTranslatorRoster::Default(), and then the picture may have
	// been read ahead for the calling thread (PictureReadAhead.h). Nothing is printed.
	static BBitmap* GetBitmap(const char* path, BTranslatorRoster* roster = NULL);

	// The same for the file a ref names; NULL for a NULL or incomplete ref, or one whose name is
	// not a single component.
	static BBitmap* GetBitmap(const entry_ref* ref, BTranslatorRoster* roster = NULL);

	// The same as GetBitmap(path, roster): always a file.
	static BBitmap* GetBitmapFile(const char* path, BTranslatorRoster* roster = NULL);

private:
	static BBitmap* Read(const char* path, BTranslatorRoster* roster);
};

#endif
