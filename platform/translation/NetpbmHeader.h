// The size in the header of a netpbm file (PBM, PGM, PPM: P1 to P6; PFM: PF and Pf): the magic,
// then width and height as decimal numbers, with white space and "#" comments between them.
// libvips's reader takes a width or height of 0 as 1 (after a warning of GObject's on standard
// error) and makes up a picture of that size, so the kit reads the two numbers itself first.
#ifndef NETPBM_HEADER_H
#define NETPBM_HEADER_H

#include <SupportDefs.h>

#include <cstddef>

namespace BPrivate {

// How many leading bytes of a file NetpbmHasEmptySide() looks at.
constexpr size_t kNetpbmHeaderLength = 1024;

// Whether a netpbm file that starts with these bytes (length of them) claims a width or height
// of 0. False for a header that is not netpbm's or not whole within these bytes: the reader
// judges those.
bool NetpbmHasEmptySide(const uint8* start, size_t length);

}  // namespace BPrivate

#endif
