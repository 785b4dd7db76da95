// Every picture format the linked libvips reads: a small two-coloured picture written in the
// format at test time must come back at its size, with its colours, as a B_RGB32 bitmap.
#include "PictureFormats.h"
#include "TestPictures.h"

#include <Bitmap.h>
#include <TranslationUtils.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace test_pictures;

constexpr int kWidth = 64;
constexpr int kHeight = 48;

TEST(GetBitmapFormats, EveryFormatComesBackAtItsSizeAndColours)
{
	StartVips();
	TempFolder folder;
	// Good pictures are read quietly too (libvips warns about things such as unused colour
	// descriptions of HEIF files).
	StderrCapture capture;
	for (const PictureFormat& c : PictureFormats()) {
		SCOPED_TRACE(c.name);
		const std::string path = c.write(folder, kWidth, kHeight);
		std::unique_ptr<BBitmap> bitmap(BTranslationUtils::GetBitmap(path.c_str()));
		ASSERT_NE(bitmap, nullptr) << path;
		EXPECT_EQ(bitmap->ColorSpace(), B_RGB32);
		EXPECT_EQ(bitmap->Bounds(), BRect(0, 0, kWidth - 1, kHeight - 1));
		for (int y : {4, kHeight / 2, kHeight - 5}) {
			const Rgb left = PixelAt(*bitmap, kWidth / 4, y);
			const Rgb right = PixelAt(*bitmap, kWidth * 3 / 4, y);
			EXPECT_TRUE(Near(left, c.left, c.tolerance)) << Describe(left) << " at y " << y;
			EXPECT_TRUE(Near(right, c.right, c.tolerance)) << Describe(right) << " at y " << y;
			EXPECT_EQ(FourthByteAt(*bitmap, kWidth / 4, y), 255);
		}
	}
	EXPECT_EQ(capture.Finish(), "");
}

}  // namespace
