// The size of a PDF's first page, as libvips's PDF loader will make it. A page with a width or a
// height of nothing (a box such as [0 8 8 8]) is read by libvips (8.14) as one pixel high all the
// same, and each such file then leaks the cairo context it was drawn with inside the loader. The
// kit asks poppler for the page's size itself first and refuses such a page.
#ifndef PDF_PAGE_SIZE_H
#define PDF_PAGE_SIZE_H

namespace BPrivate {

// True when poppler opens the file and its first page comes out less than a pixel wide or high
// at 72 dots an inch (libvips's default). False otherwise, also when poppler cannot open it: the
// loader then fails on it as it would.
bool PdfFirstPageIsEmpty(const char* path);

}  // namespace BPrivate

#endif
