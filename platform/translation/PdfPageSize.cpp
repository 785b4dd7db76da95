#include <PdfPageSize.h>

#include <poppler.h>

#include <cmath>

namespace BPrivate {

bool PdfFirstPageIsEmpty(const char* path)
{
	// A URI needs an absolute path; a relative one is taken from the working folder, as every
	// other reader of the file takes it.
	gchar* absolute = g_canonicalize_filename(path, nullptr);
	gchar* uri = g_filename_to_uri(absolute, nullptr, nullptr);
	g_free(absolute);
	if (uri == nullptr)
		return false;
	PopplerDocument* document = poppler_document_new_from_file(uri, nullptr, nullptr);
	g_free(uri);
	if (document == nullptr)
		return false;
	bool empty = false;
	if (PopplerPage* page = poppler_document_get_page(document, 0)) {
		double width = 0, height = 0;
		poppler_page_get_size(page, &width, &height);
		// libvips rounds the page's size in points (at 72 dots an inch, one a pixel).
		empty = !(std::rint(width) >= 1 && std::rint(height) >= 1);
		g_object_unref(page);
	}
	g_object_unref(document);
	return empty;
}

}  // namespace BPrivate
