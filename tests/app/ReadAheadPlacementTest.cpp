// A JPEG read ahead for the render keeps only the picture reduced for its frame, or only the
// picture drawn as the placement draws it, and every placement draws from that: the file removed
// meanwhile, the frame is the one the picture read from its file makes, and nothing of the whole
// picture or another reduction is made for it.
#include <PicturePlacer.h>
#include <RenderChoices.h>

#include <JpegWriter.h>
#include <TestPictures.h>

#include <Bitmap.h>
#include <DeferredPixels.h>
#include <List.h>
#include <Painter.h>
#include <PictureReadAhead.h>
#include <TranslationUtils.h>
#include <TranslatorRoster.h>
#include <View.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace test_pictures;
using BPrivate::DeferredPixels;
using BPrivate::PictureReadAhead;

constexpr int32 kFrameWidth = 160;
constexpr int32 kFrameHeight = 120;

// Smooth light with fine stripes and hard edges in it, so that a picture drawn from the wrong
// part or at the wrong scale cannot look the same.
std::vector<uint8> Detailed(int width, int height)
{
	std::vector<uint8> rgb(size_t(width) * size_t(height) * 3);
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			uint8* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
			p[0] = uint8(30 + 200 * x / width);
			p[1] = uint8(128 + 100 * std::sin(x * 0.05) * std::cos(y * 0.03));
			p[2] = uint8((x / 40 + y / 30) % 3 == 0 ? 230 : 40 + 150 * y / height);
		}
	}
	return rgb;
}

std::vector<uint8> Placed(const BBitmap* picture, int32 placement)
{
	return PixelsOf(*DrawnFrame(kFrameWidth, kFrameHeight, [&](BView* view) {
		PicturePlacer(placement).Draw(view, picture, view->Bounds());
	}));
}

TEST(ReadAheadPlacement, EveryPlacementDrawsFromTheReductionKeptForTheFrame)
{
	StartVips();
	TempFolder folder;
	const JpegCoding k420{"4:2:0", 2, 2, false, false};
	const JpegCoding k422Progressive{"4:2:2 progressive", 2, 1, true, false};
	const JpegCoding kGrey{"grey", 1, 1, false, true};
	struct Picture {
		int width, height;
		const JpegCoding* coding;
	} const pictures[] = {
		{1003, 757, &k420},  // the frame's shape, from a quarter
		{1400, 500, &k422Progressive},  // wide: bars above and below, cut at the sides
		{420, 1000, &kGrey},  // tall, from a half
		{1300, 980, &k422Progressive},  // from an eighth
	};
	const int32 placements[] = {kPlaceStretch, kPlaceFit, kPlaceFill, kPlaceBlur};
	std::vector<std::string> paths;
	// Each picture drawn in each placement as read from its file, once for each placement: a
	// bitmap drawn once holds that reduction.
	std::vector<std::vector<uint8>> own;
	for (const Picture& p : pictures) {
		paths.push_back(folder.File("placed" + std::to_string(paths.size()) + ".jpg"));
		WriteJpeg(paths.back(), Detailed(p.width, p.height), p.width, p.height, *p.coding);
		for (const int32 placement : placements) {
			std::unique_ptr<BBitmap> read(
				BTranslationUtils::GetBitmap(paths.back().c_str(), BTranslatorRoster::Default()));
			ASSERT_NE(read, nullptr);
			own.push_back(Placed(read.get(), placement));
		}
	}

	BList list;
	for (const std::string& path : paths)
		list.AddItem(const_cast<char*>(path.c_str()));
	ASSERT_EQ(PictureReadAhead::Start(&list, kFrameWidth, kFrameHeight), B_OK);
	PictureReadAhead::WaitUntilIdle();
	// Nothing can be read again from the files now.
	for (const std::string& path : paths)
		std::filesystem::remove(path);
	for (size_t i = 0; i < paths.size(); i++) {
		std::unique_ptr<BBitmap> picture(BTranslationUtils::GetBitmap(paths[i].c_str()));
		ASSERT_NE(picture, nullptr) << paths[i];
		std::shared_ptr<DeferredPixels> pending = DeferredPixels::Pending(picture.get());
		ASSERT_NE(pending, nullptr) << paths[i];
		const int32 scale = DeferredPixels::ScaleFor(picture->PixelWidth(),
			picture->PixelHeight(), kFrameWidth, kFrameHeight);
		const std::shared_ptr<const BPrivate::ReducedPixels> kept = pending->ReducedFor(8);
		ASSERT_NE(kept, nullptr);
		EXPECT_EQ(kept->scale, scale) << paths[i];
		for (size_t k = 0; k < std::size(placements); k++) {
			const int32 placement = placements[k];
			SCOPED_TRACE(paths[i] + ", placement " + std::to_string(placement));
			const std::vector<uint8> ours = Placed(picture.get(), placement);
			const std::vector<uint8>& theirs = own[i * std::size(placements) + k];
			ASSERT_EQ(ours.size(), theirs.size());
			const Difference d = Compare(ours, theirs);
			if (placement == kPlaceStretch || placement == kPlaceFill) {
				// Both drawn from the reduction the frame asks for.
				EXPECT_EQ(d.largest, 0);
			} else {
				// The picture read on its own is drawn from a smaller reduction when it is smaller
				// in the frame: within the rounding between two reductions.
				EXPECT_LT(d.mean, 3.0);
				EXPECT_LE(d.largest, 48);
			}
			// Still drawn from the reduction kept, and nothing else made.
			EXPECT_EQ(DeferredPixels::Pending(picture.get()), pending);
			EXPECT_EQ(pending->ReducedFor(8), kept);
		}
	}
	PictureReadAhead::Stop();
}

// The render's hook: the placer's one drawing of a picture, none for the blurred copy.
bool PlaceAs(BRect picture, BRect frame, BRect* source, BRect* destination, void* placement)
{
	const PicturePlacer placer(*static_cast<const int32*>(placement));
	if (!placer.DrawsOnce())
		return false;
	*source = placer.Source(picture, frame);
	*destination = placer.Destination(picture, frame);
	return true;
}

TEST(ReadAheadPlacement, APictureDrawnAheadIsTheFrameItsFileMakes)
{
	StartVips();
	TempFolder folder;
	const JpegCoding k420{"4:2:0", 2, 2, false, false};
	const JpegCoding k422Progressive{"4:2:2 progressive", 2, 1, true, false};
	struct Picture {
		int width, height;
		const JpegCoding* coding;
	} const pictures[] = {
		{1003, 757, &k420},  // from a quarter
		{1400, 500, &k422Progressive},  // wide: bars or cut sides
		{200, 150, &k420},  // near the frame's size: from its whole pixels
	};
	const int32 placements[] = {kPlaceStretch, kPlaceFit, kPlaceFill, kPlaceBlur};
	for (const int32 placement : placements) {
		SCOPED_TRACE("placement " + std::to_string(placement));
		std::vector<std::string> paths;
		std::vector<std::vector<uint8>> own;
		std::vector<std::vector<uint8>> ownShifted;
		// Drawn at the frame's size but shifted partly out of it: the same pixels where it shows.
		const BRect shifted(-37, 21, kFrameWidth - 38, kFrameHeight + 20);
		for (const Picture& p : pictures) {
			paths.push_back(folder.File("ahead" + std::to_string(paths.size()) + ".jpg"));
			WriteJpeg(paths.back(), Detailed(p.width, p.height), p.width, p.height, *p.coding);
			for (int k = 0; k < 2; k++) {
				std::unique_ptr<BBitmap> read(BTranslationUtils::GetBitmap(paths.back().c_str(),
					BTranslatorRoster::Default()));
				ASSERT_NE(read, nullptr);
				if (k == 0) {
					own.push_back(Placed(read.get(), placement));
				} else {
					ownShifted.push_back(PixelsOf(*DrawnFrame(kFrameWidth, kFrameHeight,
						[&](BView* view) { view->DrawBitmap(read.get(), shifted); })));
				}
			}
		}
		BList list;
		for (const std::string& path : paths)
			list.AddItem(const_cast<char*>(path.c_str()));
		int32 hookPlacement = placement;
		ASSERT_EQ(PictureReadAhead::Start(&list, kFrameWidth, kFrameHeight,
					  PictureReadAhead::kDefaultBudget, PlaceAs, &hookPlacement),
			B_OK);
		PictureReadAhead::WaitUntilIdle();
		for (const std::string& path : paths)
			std::filesystem::remove(path);
		for (size_t i = 0; i < paths.size(); i++) {
			SCOPED_TRACE(paths[i]);
			std::unique_ptr<BBitmap> picture(BTranslationUtils::GetBitmap(paths[i].c_str()));
			ASSERT_NE(picture, nullptr);
			std::shared_ptr<DeferredPixels> pending = DeferredPixels::Pending(picture.get());
			const Difference d = Compare(Placed(picture.get(), placement), own[i]);
			if (placement == kPlaceBlur) {
				// Drawn twice: not drawn ahead, kept as before (a picture near the frame's
				// size whole).
				EXPECT_TRUE(pending == nullptr || pending->Drawn() == nullptr);
				EXPECT_LT(d.mean, 3.0);
				EXPECT_LE(d.largest, 48);
				continue;
			}
			ASSERT_NE(pending, nullptr);
			ASSERT_NE(pending->Drawn(), nullptr);
			EXPECT_EQ(d.largest, 0);
			// Copied: its pixels still to be made, from the drawing kept.
			EXPECT_EQ(DeferredPixels::Pending(picture.get()), pending);
			if (placement == kPlaceStretch) {
				const Difference moved = Compare(PixelsOf(*DrawnFrame(kFrameWidth, kFrameHeight,
					[&](BView* view) { view->DrawBitmap(picture.get(), shifted); })),
					ownShifted[i]);
				EXPECT_EQ(moved.largest, 0);
			}
			// Its whole pixels asked for with its file gone, they are made from that drawing: a
			// whole picture, which drawn into the frame again is near the frame it was made
			// from.
			ASSERT_NE(picture->Bits(), nullptr);
			EXPECT_EQ(DeferredPixels::Pending(picture.get()), nullptr);
			const Difference again = Compare(Placed(picture.get(), placement), own[i]);
			EXPECT_LT(again.mean, 3.0);
		}
		PictureReadAhead::Stop();
	}
}

// The screen as a window's view draws a frame into it: with the screen's filter, at (at) in a
// white surface of 100 x 80.
std::vector<uint8> Shown(const BBitmap* frame, BRect at)
{
	BBitmap screen(BRect(0, 0, 99, 79), B_BITMAP_CLEAR_TO_WHITE, B_RGB32);
	Painter painter;
	painter.SetScaleFilter(Painter::kScreenFilter);
	EXPECT_EQ(painter.Attach(&screen), B_OK);
	EXPECT_EQ(painter.DrawBitmap(frame, frame->Bounds(), at), B_OK);
	painter.Detach();
	return PixelsOf(screen);
}

// The same frame's pixels in a bitmap of their own, which nothing is known of.
std::unique_ptr<BBitmap> PlainCopy(const BBitmap* frame)
{
	auto copy = std::make_unique<BBitmap>(frame->Bounds(), B_RGB32);
	EXPECT_EQ(copy->ImportBits(frame->Bits(), frame->BitsLength(), frame->BytesPerRow(), 0,
				  B_RGB32),
		B_OK);
	return copy;
}

TEST(ReadAheadPlacement, AFrameThatIsAPictureDrawnAheadIsShownAsItsOwnPixelsWouldBe)
{
	StartVips();
	TempFolder folder;
	const JpegCoding k420{"4:2:0", 2, 2, false, false};
	const std::string path = folder.File("shown.jpg");
	WriteJpeg(path, Detailed(1003, 757), 1003, 757, k420);
	// The preview's size, and where on the screen it is: a shrink of 2.4 each way.
	const int32 shownWidth = 67, shownHeight = 50;
	const BRect at(13, 7, 13 + shownWidth - 1, 7 + shownHeight - 1);
	const struct {
		int32 placement;
		bool coversTheFrame;
	} cases[] = {{kPlaceStretch, true}, {kPlaceFill, true}, {kPlaceFit, false}};
	for (const auto& c : cases) {
		SCOPED_TRACE("placement " + std::to_string(c.placement));
		BList list;
		for (int i = 0; i < 2; i++)
			list.AddItem(const_cast<char*>(path.c_str()));
		int32 hookPlacement = c.placement;
		ASSERT_EQ(PictureReadAhead::Start(&list, kFrameWidth, kFrameHeight,
					  PictureReadAhead::kDefaultBudget, PlaceAs, &hookPlacement, shownWidth,
					  shownHeight),
			B_OK);
		// The render's frame, and one whose owner may write its bits.
		for (const bool promised : {true, false}) {
			SCOPED_TRACE(promised ? "changed only by views" : "any frame");
			BBitmap frame(BRect(0, 0, kFrameWidth - 1, kFrameHeight - 1),
				B_BITMAP_ACCEPTS_VIEWS | (promised ? BPrivate::kBitmapChangedOnlyByViews : 0),
				B_RGB32);
			BView* view = new BView(frame.Bounds(), "frame", B_FOLLOW_NONE, B_WILL_DRAW);
			frame.AddChild(view);
			std::unique_ptr<BBitmap> picture(BTranslationUtils::GetBitmap(path.c_str()));
			ASSERT_NE(picture, nullptr);
			frame.Lock();
			PicturePlacer(c.placement).Draw(view, picture.get(), view->Bounds());
			view->Sync();
			frame.Unlock();

			const std::shared_ptr<const BPrivate::DrawnPixels> copy
				= BPrivate::drawn_copy(&frame);
			EXPECT_EQ(copy != nullptr, promised && c.coversTheFrame);
			if (copy != nullptr) {
				// Shown from the drawing the reader made for the screen, not shrunk here.
				ASSERT_NE(copy->shown, nullptr);
				EXPECT_EQ(copy->shown->width, shownWidth);
				EXPECT_EQ(copy->shown->height, shownHeight);
			}
			// Byte for byte what the screen makes of the frame's pixels.
			const std::vector<uint8> before = Shown(&frame, at);
			EXPECT_EQ(before, Shown(PlainCopy(&frame).get(), at));

			// Anything drawn into it after, also by a painter that copied the picture's drawing
			// over it again first, and it is shown as it is now.
			{
				const PicturePlacer placer(c.placement);
				Painter painter;
				ASSERT_EQ(painter.Attach(&frame), B_OK);
				painter.DrawBitmap(picture.get(), placer.Source(picture->Bounds(), frame.Bounds()),
					placer.Destination(picture->Bounds(), frame.Bounds()));
				EXPECT_EQ(BPrivate::drawn_copy(&frame) != nullptr, copy != nullptr);
				painter.SetHighColor(rgb_color{200, 10, 10, 255});
				painter.FillRect(BRect(40, 30, 42, 32));
			}
			picture.reset();
			EXPECT_EQ(BPrivate::drawn_copy(&frame), nullptr);
			const std::vector<uint8> drawnOver = Shown(&frame, at);
			EXPECT_NE(drawnOver, before);
			EXPECT_EQ(drawnOver, Shown(PlainCopy(&frame).get(), at));

			// Its bits written by its owner: imported, or, for a frame that did not promise
			// otherwise, written where Bits() points.
			const uint32 blue = 0xff0000c8;
			if (promised) {
				std::vector<uint32> row(size_t(kFrameWidth), blue);
				ASSERT_EQ(frame.ImportBits(row.data(), kFrameWidth * 4, frame.BytesPerRow(),
							  frame.BytesPerRow() * 60, B_RGB32),
					B_OK);
			} else {
				uint32* bits = static_cast<uint32*>(frame.Bits());
				std::fill(bits + size_t(60) * size_t(kFrameWidth),
					bits + size_t(61) * size_t(kFrameWidth), blue);
			}
			const std::vector<uint8> written = Shown(&frame, at);
			EXPECT_NE(written, drawnOver);
			EXPECT_EQ(written, Shown(PlainCopy(&frame).get(), at));

			frame.RemoveChild(view);
			delete view;
		}
		PictureReadAhead::Stop();
	}
}

}  // namespace
