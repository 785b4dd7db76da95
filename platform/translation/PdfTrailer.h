// The offset a PDF's trailer gives for its cross-reference ("startxref" near the end of the
// file). poppler (Debian 12: 22.12) takes the last "startxref" within the last 25 KB or so and
// starts reading the cross-reference there. When the offset is past the end of the file, that
// reading can go on without end: with an object whose dictionary holds a dictionary and runs
// into "stream" before it is closed, it adds to that dictionary until memory runs out (21 GB in
// two minutes for a file of 985 bytes). Nothing at or past the end of a file can be its
// cross-reference, so the kit reads the offset itself first and refuses such a file.
#ifndef PDF_TRAILER_H
#define PDF_TRAILER_H

#include <SupportDefs.h>

#include <cstddef>

namespace BPrivate {

// How many bytes at the end of a file PdfCrossReferenceIsPastEnd() looks at: as many as poppler
// searches for "startxref": its last segment of 1024 bytes starts 24 steps of 1008 from the end.
constexpr size_t kPdfTailLength = 24 * 1008 + 1024;

// Whether the last "startxref" in tail (the last length bytes of a file of fileSize bytes) gives
// an offset at or past the end of the file. False when there is none or it gives no number:
// poppler then rebuilds the cross-reference by scanning the file, which ends.
bool PdfCrossReferenceIsPastEnd(const uint8* tail, size_t length, uint64 fileSize);

}  // namespace BPrivate

#endif
