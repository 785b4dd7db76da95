// BTranslatorRoster: a set of translators, the readers that turn files into pictures.
//
// This platform has one translator, built in: libvips's picture readers, which know every
// common picture format. There are no translator add-ons to load from folders.
#ifndef TRANSLATOR_ROSTER_H
#define TRANSLATOR_ROSTER_H

#include <SupportDefs.h>

class BBitmap;

class BTranslatorRoster {
public:
	// An empty roster: it reads nothing until AddTranslators() is called.
	BTranslatorRoster();
	virtual ~BTranslatorRoster();

	BTranslatorRoster(const BTranslatorRoster&) = delete;
	BTranslatorRoster& operator=(const BTranslatorRoster&) = delete;

	// The process's roster with the default translators; it lives until the process ends and
	// the caller must not delete it.
	static BTranslatorRoster* Default();

	// Adds the default translators. loadPath names add-on folders on BeOS; this platform has
	// none, so it must be NULL (B_BAD_VALUE otherwise). B_OK also when they were added already.
	status_t AddTranslators(const char* loadPath = NULL);

	// How many translators the roster holds (0 or 1 here).
	int32 CountTranslators() const;

	// Reads the picture file at path into a new B_RGB32 bitmap the caller deletes (see
	// VipsPictureReader.h for what the bitmap holds). B_NO_TRANSLATOR when no translator of
	// this roster reads it; *bitmap is then NULL.
	status_t ReadBitmap(const char* path, BBitmap** bitmap) const;

private:
	bool fHasPictureReader = false;
};

#endif
