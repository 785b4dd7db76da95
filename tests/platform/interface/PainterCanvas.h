// A small white B_RGB32 bitmap with a Painter attached, for reading back what was drawn.
#ifndef PAINTER_CANVAS_H
#define PAINTER_CANVAS_H

#include <Bitmap.h>
#include <Painter.h>

#include <cstring>
#include <string>
#include <vector>

struct Canvas {
	explicit Canvas(int32 width = 24, int32 height = 16, color_space space = B_RGB32)
		: bitmap(BRect(0, 0, width - 1, height - 1), B_BITMAP_CLEAR_TO_WHITE, space)
	{
		painter.Attach(&bitmap);
	}

	rgb_color At(int32 x, int32 y) const
	{
		const uint8* p = static_cast<const uint8*>(bitmap.Bits())
			+ size_t(y) * size_t(bitmap.BytesPerRow()) + size_t(x) * 4;
		return rgb_color{p[2], p[1], p[0], p[3]};
	}

	void Set(int32 x, int32 y, rgb_color c)
	{
		uint8* p = static_cast<uint8*>(bitmap.Bits()) + size_t(y) * size_t(bitmap.BytesPerRow())
			+ size_t(x) * 4;
		p[0] = c.blue;
		p[1] = c.green;
		p[2] = c.red;
		p[3] = c.alpha;
	}

	int32 Width() const { return bitmap.PixelWidth(); }
	int32 Height() const { return bitmap.PixelHeight(); }

	// The pixel's colour without the fourth byte, which B_RGB32 does not use.
	rgb_color Rgb(int32 x, int32 y) const
	{
		rgb_color c = At(x, y);
		c.alpha = 255;
		return c;
	}

	bool IsWhite(int32 x, int32 y) const { return Rgb(x, y) == rgb_color{255, 255, 255, 255}; }

	// A text picture of the canvas ('#' not white), for failure messages.
	std::string Picture() const
	{
		std::string text;
		for (int32 y = 0; y < Height(); y++) {
			for (int32 x = 0; x < Width(); x++)
				text += IsWhite(x, y) ? '.' : '#';
			text += '\n';
		}
		return text;
	}

	BBitmap bitmap;
	Painter painter;
};

#endif
