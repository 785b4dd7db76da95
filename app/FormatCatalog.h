// FormatCatalog: the movie formats that can carry video and the codecs of each, listed as the
// window's Format and Codec menus list them (the same media services, the same order, the same
// labels), and found by the names a person types on the command line.
#ifndef FORMAT_CATALOG_H
#define FORMAT_CATALOG_H

#include <MediaDefs.h>
#include <MediaFormats.h>

#include <vector>

class FormatCatalog {
public:
	struct Format {
		media_file_format format;
		std::vector<media_codec_info> codecs;
	};

	FormatCatalog();

	int32 CountFormats() const { return int32(mFormats.size()); }
	const Format& FormatAt(int32 index) const { return mFormats[size_t(index)]; }

	// The index of the format named by its menu label, else by the extension of its files
	// (both without regard to case); -1 when none is.
	int32 FindFormat(const char* name) const;
	// The index among the format's codecs of the one named: its exact label without regard to
	// case, else the first in the menu's order whose label contains name; -1 when none does.
	int32 FindCodec(int32 format, const char* name) const;

	// The raw-video format the application asks encoders for when it starts.
	static media_format StartFormat();

private:
	std::vector<Format> mFormats;
};

#endif
