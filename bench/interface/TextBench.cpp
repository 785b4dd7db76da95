// Measuring and drawing file paths, as the picture list and the fields do: BFont::StringWidth,
// Painter::DrawString and a middle-truncated list redraw, beside two peers on the same strings
// in the same run: cairo's own glyph lookup (one font, no shaping, no fallback) and Pango with a
// fresh layout for every call (shaping and fallback, nothing kept). "width/new" measures paths
// met for the first time; "width" and "draw" a working set of paths met again and again.
//
// text_bench [digest file]
//   The digest file gets, for each of the first Latin paths, its width and a hash of its
//   pixels as DrawString draws it, so that two builds can be compared for the look of Latin
//   text.
#include <Bitmap.h>
#include <Font.h>
#include <Painter.h>
#include <String.h>

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kStrings = 10000;
constexpr int kListEntries = 100000;
constexpr int kVisibleRows = 40;
constexpr int kRowHeight = 20;
constexpr float kColumnWidth = 420;
constexpr int kDigestStrings = 3000;

// Paths like the ones people keep pictures under; mixed adds folder names in other scripts.
std::vector<std::string> MakePaths(int count, bool mixed, uint32 seed)
{
	const char* users[] = {"anna", "bob", "chris.m", "d_lopez", "photographer"};
	const char* folders[] = {"Pictures", "Photos", "Holiday in Lisbon", "Wedding 2019",
		"Camera Roll", "exports", "Grandma's 90th", "Trip-to-Kyoto", "scans", "Raw (edited)"};
	const char* foreign[] = {
		"\xe5\x81\x87\xe6\x9c\x9f\xe7\x85\xa7\xe7\x89\x87",  // 假期照片
		"\xe5\x86\x99\xe7\x9c\x9f\xe3\x81\xae\xe3\x83\x95\xe3\x82\xa9\xe3\x83\xab\xe3\x83\x80",
		"\xec\x82\xac\xec\xa7\x84",  // 사진
		"\xd8\xb5\xd9\x88\xd8\xb1 \xd8\xa7\xd9\x84\xd8\xb9\xd8\xb7\xd9\x84\xd8\xa9",  // صور العطلة
		"\xd7\xaa\xd7\x9e\xd7\x95\xd7\xa0\xd7\x95\xd7\xaa",  // תמונות
		"\xe0\xa4\x9b\xe0\xa5\x81\xe0\xa4\x9f\xe0\xa5\x8d\xe0\xa4\x9f\xe0\xa4\xbf\xe0\xa4\xaf\xe0"
		"\xa4\xbe\xe0\xa4\x81",  // छुट्टियाँ
		"Cafe\xcc\x81 \xf0\x9f\x8e\x89",  // Café (combining accent), party popper
	};
	const char* names[] = {"IMG_", "DSC_", "PXL_", "photo ", "Scan "};
	const char* extensions[] = {".jpg", ".JPG", ".png", ".heic", ".webp", ".tif"};
	std::mt19937 random(seed);
	auto pick = [&](auto& list) { return list[random() % std::size(list)]; };
	std::vector<std::string> paths;
	paths.reserve(size_t(count));
	for (int i = 0; i < count; i++) {
		std::string path = std::string("/home/") + pick(users) + "/" + pick(folders);
		const int depth = int(random() % 3);
		for (int d = 0; d < depth; d++) {
			path += "/";
			path += mixed && random() % 3 == 0 ? pick(foreign) : pick(folders);
		}
		path += "/";
		path += pick(names);
		path += std::to_string(20000000 + random() % 9999999);
		path += pick(extensions);
		paths.push_back(std::move(path));
	}
	return paths;
}

double Seconds(const std::function<void()>& work)
{
	const auto start = std::chrono::steady_clock::now();
	work();
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

uint64 Hash(const BBitmap& bitmap)
{
	uint64 hash = 1469598103934665603ull;
	const auto* bytes = static_cast<const uint8*>(bitmap.Bits());
	for (int32 i = 0; i < bitmap.BitsLength(); i++) {
		if (i % 4 == 3)
			continue;  // B_RGB32 leaves the fourth byte alone
		hash = (hash ^ bytes[i]) * 1099511628211ull;
	}
	return hash;
}

// The peers: DejaVu Sans at 12 px with the platform's font options, as cairo glyphs and as a
// Pango layout.
struct Peers {
	cairo_font_options_t* options = nullptr;
	cairo_scaled_font_t* cairoFont = nullptr;
	PangoFontMap* fontMap = nullptr;
	PangoContext* context = nullptr;
	PangoFontDescription* description = nullptr;

	Peers()
	{
		options = cairo_font_options_create();
		cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
		cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
		cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);

		FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans:style=Book"));
		FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
		FcDefaultSubstitute(pattern);
		FcResult result;
		FcPattern* match = FcFontMatch(nullptr, pattern, &result);
		cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(match);
		cairo_matrix_t size, identity;
		cairo_matrix_init_scale(&size, 12, 12);
		cairo_matrix_init_identity(&identity);
		cairoFont = cairo_scaled_font_create(face, &size, &identity, options);
		cairo_font_face_destroy(face);
		FcPatternDestroy(match);
		FcPatternDestroy(pattern);

		fontMap = pango_cairo_font_map_new();
		context = pango_font_map_create_context(fontMap);
		pango_cairo_context_set_font_options(context, options);
		description = pango_font_description_from_string("DejaVu Sans");
		pango_font_description_set_absolute_size(description, 12 * PANGO_SCALE);
	}

	~Peers()
	{
		pango_font_description_free(description);
		g_object_unref(context);
		g_object_unref(fontMap);
		cairo_scaled_font_destroy(cairoFont);
		cairo_font_options_destroy(options);
	}

	double CairoWidth(const std::string& text) const
	{
		cairo_glyph_t* glyphs = nullptr;
		int count = 0;
		cairo_scaled_font_text_to_glyphs(cairoFont, 0, 0, text.data(), int(text.size()), &glyphs,
			&count, nullptr, nullptr, nullptr);
		cairo_text_extents_t extents;
		cairo_scaled_font_glyph_extents(cairoFont, glyphs, count, &extents);
		cairo_glyph_free(glyphs);
		return extents.x_advance;
	}

	void CairoDraw(cairo_t* cr, const std::string& text, double y) const
	{
		cairo_glyph_t* glyphs = nullptr;
		int count = 0;
		cairo_scaled_font_text_to_glyphs(cairoFont, 2, y, text.data(), int(text.size()), &glyphs,
			&count, nullptr, nullptr, nullptr);
		cairo_set_scaled_font(cr, cairoFont);
		cairo_show_glyphs(cr, glyphs, count);
		cairo_glyph_free(glyphs);
	}

	PangoLayout* Layout(const std::string& text) const
	{
		PangoLayout* layout = pango_layout_new(context);
		pango_layout_set_font_description(layout, description);
		pango_layout_set_text(layout, text.data(), int(text.size()));
		return layout;
	}

	double PangoWidth(const std::string& text) const
	{
		PangoLayout* layout = Layout(text);
		int width = 0;
		pango_layout_get_size(layout, &width, nullptr);
		g_object_unref(layout);
		return double(width) / PANGO_SCALE;
	}

	void PangoDraw(cairo_t* cr, const std::string& text, double y) const
	{
		PangoLayout* layout = Layout(text);
		cairo_move_to(cr, 2, y - double(pango_layout_get_baseline(layout)) / PANGO_SCALE);
		pango_cairo_show_layout(cr, layout);
		g_object_unref(layout);
	}
};

struct Figures {
	double widthNew = 0;
	double widthAgain = 0;
	double drawAgain = 0;
};

// Each implementation measures every path once (text it meets for the first time), then
// measures and draws a working set of paths it has met before, again and again, as redraws do.
constexpr int kWorkingSet = 1000;
constexpr int kRounds = 10;

void PrintRow(const char* name, const Figures& f, size_t count)
{
	auto us = [](double seconds, size_t calls) { return seconds * 1e6 / double(calls); };
	std::printf("%-40s %9.2f %9.2f %9.2f\n", name, us(f.widthNew, count),
		us(f.widthAgain, kWorkingSet * kRounds), us(f.drawAgain, kWorkingSet * kRounds));
}

Figures Measure(const std::vector<std::string>& paths, const std::function<float(
	const std::string&)>& width, const std::function<void(const std::string&)>& draw)
{
	Figures figures;
	float sink = 0;
	figures.widthNew = Seconds([&] {
		for (const std::string& path : paths)
			sink += width(path);
	});
	for (size_t i = 0; i < kWorkingSet; i++)
		sink += width(paths[i]);  // met before: the working set is not new any more
	figures.widthAgain = Seconds([&] {
		for (int round = 0; round < kRounds; round++) {
			for (size_t i = 0; i < kWorkingSet; i++)
				sink += width(paths[i]);
		}
	});
	figures.drawAgain = Seconds([&] {
		for (int round = 0; round < kRounds; round++) {
			for (size_t i = 0; i < kWorkingSet; i++)
				draw(paths[i]);
		}
	});
	if (sink == 0.5f)
		std::printf("\n");
	return figures;
}

void Compare(const char* title, const std::vector<std::string>& paths, const Peers& peers)
{
	BBitmap bitmap(BRect(0, 0, 999, kRowHeight - 1), B_BITMAP_CLEAR_TO_WHITE, B_RGB32);
	Painter painter;
	painter.Attach(&bitmap);
	painter.SetHighColor(rgb_color{0, 0, 0, 255});
	const Figures frameloom = Measure(paths,
		[](const std::string& path) { return be_plain_font->StringWidth(path.c_str()); },
		[&](const std::string& path) { painter.DrawString(path.c_str(), BPoint(2, 14)); });
	painter.Detach();

	cairo_surface_t* surface = cairo_image_surface_create_for_data(
		static_cast<unsigned char*>(bitmap.Bits()), CAIRO_FORMAT_RGB24, 1000, kRowHeight,
		bitmap.BytesPerRow());
	cairo_t* cr = cairo_create(surface);
	cairo_set_source_rgb(cr, 0, 0, 0);
	const Figures cairoFigures = Measure(paths,
		[&](const std::string& path) { return float(peers.CairoWidth(path)); },
		[&](const std::string& path) {
			peers.CairoDraw(cr, path, 15);
			cairo_surface_flush(surface);
		});
	const Figures pango = Measure(paths,
		[&](const std::string& path) { return float(peers.PangoWidth(path)); },
		[&](const std::string& path) {
			peers.PangoDraw(cr, path, 15);
			cairo_surface_flush(surface);
		});
	cairo_destroy(cr);
	cairo_surface_destroy(surface);

	size_t bytes = 0;
	for (const std::string& p : paths)
		bytes += p.size();
	std::printf("\n%s: %zu paths, %zu bytes on average; microseconds a call\n", title,
		paths.size(), bytes / paths.size());
	std::printf("%-40s %9s %9s %9s\n", "", "width/new", "width", "draw");
	PrintRow("Frameloom BFont, Painter", frameloom, paths.size());
	PrintRow("cairo glyphs (unshaped, one font)", cairoFigures, paths.size());
	PrintRow("Pango, a new layout a call", pango, paths.size());
}

// A list of entries drawn as the list view does: only the visible rows, each path truncated in
// its middle to the column and drawn. A redraw at a new scroll position meets paths not seen
// before; a redraw at the same one (an expose, a selection change) meets the same paths.
void ListRedraw(const std::vector<std::string>& entries)
{
	BBitmap bitmap(BRect(0, 0, 599, kVisibleRows * kRowHeight - 1), B_BITMAP_CLEAR_TO_WHITE,
		B_RGB32);
	Painter painter;
	painter.Attach(&bitmap);
	painter.SetHighColor(rgb_color{0, 0, 0, 255});
	auto redraw = [&](size_t first) {
		painter.SetHighColor(rgb_color{255, 255, 255, 255});
		painter.FillRect(BRect(0, 0, 599, kVisibleRows * kRowHeight - 1));
		painter.SetHighColor(rgb_color{0, 0, 0, 255});
		for (int row = 0; row < kVisibleRows; row++) {
			BString text(entries[(first + size_t(row)) % entries.size()].c_str());
			be_plain_font->TruncateString(&text, B_TRUNCATE_MIDDLE, kColumnWidth);
			painter.DrawString(text.String(), BPoint(4, float(row * kRowHeight + 14)));
		}
	};
	constexpr int kPositions = 200;
	const double scrolled = Seconds([&] {
		for (int i = 0; i < kPositions; i++)
			redraw(size_t(i) * (entries.size() / kPositions));
	});
	const double again = Seconds([&] {
		for (int i = 0; i < kPositions; i++)
			redraw(entries.size() / 2);
	});
	painter.Detach();
	std::printf("\nlist of %zu entries, %d visible rows truncated to %.0f px; milliseconds a "
		"full redraw\n", entries.size(), kVisibleRows, double(kColumnWidth));
	std::printf("%-40s %9.3f\n", "at a new scroll position", scrolled * 1e3 / kPositions);
	std::printf("%-40s %9.3f\n", "at the same position again", again * 1e3 / kPositions);
}

void WriteDigest(const char* path, const std::vector<std::string>& paths)
{
	FILE* file = std::fopen(path, "w");
	if (file == nullptr) {
		std::fprintf(stderr, "cannot write %s\n", path);
		return;
	}
	BBitmap bitmap(BRect(0, 0, 599, kRowHeight - 1), B_BITMAP_CLEAR_TO_WHITE, B_RGB32);
	Painter painter;
	painter.Attach(&bitmap);
	for (int i = 0; i < kDigestStrings && i < int(paths.size()); i++) {
		painter.SetHighColor(rgb_color{255, 255, 255, 255});
		painter.FillRect(BRect(0, 0, 599, kRowHeight - 1));
		painter.SetHighColor(rgb_color{0, 0, 0, 255});
		painter.DrawString(paths[size_t(i)].c_str(), BPoint(2, 14));
		painter.Flush();
		std::fprintf(file, "%5d %4.0f %016llx %s\n", i,
			double(be_plain_font->StringWidth(paths[size_t(i)].c_str())),
			static_cast<unsigned long long>(Hash(bitmap)), paths[size_t(i)].c_str());
	}
	painter.Detach();
	std::fclose(file);
	std::printf("\ndigest of %d Latin paths in %s\n", kDigestStrings, path);
}

}  // namespace

int main(int argc, char** argv)
{
	const std::vector<std::string> latin = MakePaths(kStrings, false, 1);
	const std::vector<std::string> mixed = MakePaths(kStrings, true, 2);
	Peers peers;
	// Fonts are found and loaded before anything is timed.
	be_plain_font->StringWidth("warm up");
	peers.PangoWidth("warm up \xe5\x86\x99\xd7\xaa\xd8\xb5\xe0\xa4\x9b\xf0\x9f\x8e\x89");

	Compare("Latin paths", latin, peers);
	Compare("paths with names in other scripts", mixed, peers);
	ListRedraw(MakePaths(kListEntries, true, 3));
	if (argc > 1)
		WriteDigest(argv[1], latin);
	return 0;
}
