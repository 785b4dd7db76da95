// frameloom-desktop-icons: the icons a Linux desktop shows for Frameloom, in the icon theme's
// layout (SIZExSIZE/apps/NAME.png under OUTPUT).
//
//   frameloom-desktop-icons RESOURCES DRAWING NAME OUTPUT SIZE...
//
// The 16 and 32 pixel icons are the executable's own: the B_CMAP8 pixels of its packed
// resources (RESOURCES), in the system colour map. Each further SIZE is the drawing (an SVG)
// rendered at that size.
#include <AppFileInfo.h>
#include <File.h>
#include <GraphicsDefs.h>

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// These deleters release the cairo objects on every return path, the early failures included.
struct SurfaceDeleter {
	void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
	void operator()(cairo_t* context) const { cairo_destroy(context); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

// Returns false so that a caller can print the reason and fail in a single statement.
bool Fail(const std::string& message)
{
	fprintf(stderr, "frameloom-desktop-icons: %s\n", message.c_str());
	return false;
}

// Output "out", size 48 and name "app" give "out/48x48/apps/app.png". The folders are made here,
// before anything is drawn; ones that exist already are kept.
std::string PathFor(const std::string& output, int size, const std::string& name)
{
	const std::string folder = output + "/" + std::to_string(size) + "x" + std::to_string(size)
		+ "/apps";
	std::filesystem::create_directories(folder);
	return folder + "/" + name + ".png";
}

bool Save(cairo_surface_t* surface, const std::string& path)
{
	// Finishes pending drawing, so that the PNG holds all of it.
	cairo_surface_flush(surface);
	if (cairo_surface_write_to_png(surface, path.c_str()) != CAIRO_STATUS_SUCCESS)
		return Fail("cannot write " + path);
	return true;
}

// Reads the icon as one colour index per pixel, looks each index up in the system colour map and
// stores the result as a 32-bit cairo pixel.
bool WritePixelIcon(const BAppFileInfo& info, icon_size which, const std::string& path)
{
	// The enumerators' values are the side lengths themselves, 16 and 32.
	const int size = int(which);
	// Sized for the large icon; the mini one fills only the first 256 bytes.
	uint8 pixels[B_LARGE_ICON * B_LARGE_ICON];
	if (status_t status = info.GetIcon(pixels, which); status != B_OK)
		return Fail("no " + std::to_string(size) + " pixel icon: " + strerror(status));

	Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size));
	// On failure cairo returns a surface in an error state, not a null pointer, so the status is
	// what tells.
	if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
		return Fail("no memory for an icon");
	const color_map* colors = system_colors();
	uint8* rows = cairo_image_surface_get_data(surface.get());
	const int stride = cairo_image_surface_get_stride(surface.get());
	for (int y = 0; y < size; y++) {
		// The stride counts bytes and may exceed size * 4, so the row is found in bytes before the
		// cast.
		uint32* row = reinterpret_cast<uint32*>(rows + y * stride);
		for (int x = 0; x < size; x++) {
			// Index rows have no padding: in the 16 pixel icon, x = 3 and y = 2 is byte 2 * 16 + 3
			// = 35.
			const uint8 index = pixels[y * size + x];
			const rgb_color color = colors->color_list[index];
			// Cairo's pixels are premultiplied; the map's colours are opaque but for the
			// transparent one.
			row[x] = index == B_TRANSPARENT_MAGIC_CMAP8 ? 0
				: 0xff000000u | uint32(color.red) << 16 | uint32(color.green) << 8 | color.blue;
		}
	}
	// The pixels were written behind cairo's back; this makes it drop whatever it had cached of
	// them.
	cairo_surface_mark_dirty(surface.get());
	return Save(surface.get(), path);
}

bool WriteDrawnIcon(RsvgHandle* drawing, int size, const std::string& path)
{
	Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size));
	Context context(cairo_create(surface.get()));
	// A context made on a failed surface is itself in an error state, so this one check covers
	// both.
	if (cairo_status(context.get()) != CAIRO_STATUS_SUCCESS)
		return Fail("no memory for an icon");
	const RsvgRectangle viewport = {0, 0, double(size), double(size)};
	GError* error = nullptr;
	if (!rsvg_handle_render_document(drawing, context.get(), &viewport, &error)) {
		// Copied into a string before the error that owns the text is freed.
		const std::string message = error != nullptr ? error->message : "unknown failure";
		g_clear_error(&error);
		return Fail("cannot render the drawing: " + message);
	}
	return Save(surface.get(), path);
}

}  // namespace

int main(int argc, char** argv)
{
	// The program's name and four arguments are required. With no SIZE, only the two pixel icons
	// are written, though the drawing must still load.
	if (argc < 5) {
		fprintf(stderr, "usage: frameloom-desktop-icons RESOURCES DRAWING NAME OUTPUT SIZE...\n");
		return 2;
	}
	const std::string name = argv[3];
	const std::string output = argv[4];

	// Declared before info, which works through a pointer to it, and so destroyed after it.
	BFile file(argv[1], B_READ_ONLY);
	BAppFileInfo info(&file);
	if (info.InitCheck() != B_OK) {
		Fail(std::string("cannot read the resources of ") + argv[1] + ": "
			+ strerror(info.InitCheck()));
		return 1;
	}
	if (!WritePixelIcon(info, B_MINI_ICON, PathFor(output, B_MINI_ICON, name))
		|| !WritePixelIcon(info, B_LARGE_ICON, PathFor(output, B_LARGE_ICON, name))) {
		return 1;
	}

	GError* error = nullptr;
	RsvgHandle* drawing = rsvg_handle_new_from_file(argv[2], &error);
	if (drawing == nullptr) {
		Fail(std::string("cannot read ") + argv[2] + ": "
			+ (error != nullptr ? error->message : "unknown failure"));
		g_clear_error(&error);
		return 1;
	}
	bool good = true;
	for (int i = 5; i < argc && good; i++) {
		// Text that is no number reads as 0 and is refused below. So is 32, since that size comes
		// from the resources, while 48 is drawn.
		const int size = atoi(argv[i]);
		good = size > B_LARGE_ICON && size <= 1024
			? WriteDrawnIcon(drawing, size, PathFor(output, size, name))
			: Fail(std::string("a drawn size must be above 32 and at most 1024: ") + argv[i]);
	}
	// Reached after a failed size too; the loop has then stopped at that size, and icons written
	// earlier remain.
	g_object_unref(drawing);
	return good ? 0 : 1;
}
