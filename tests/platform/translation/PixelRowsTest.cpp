// The rows of decoded pictures turned into B_RGB32: each set of vector instructions the processor
// has writes the same bytes as the plain loop, at every width (the vector blocks, their ends and
// the pixels left over), and writes nothing past the row.
#include <PixelRows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

using namespace BPrivate;

namespace {

std::vector<int> Widths()
{
	std::vector<int> widths;
	for (int width = 1; width <= 67; width++)
		widths.push_back(width);
	widths.push_back(1920);
	return widths;
}

// Every set of instructions up to the best this processor has, beyond the plain loop.
std::vector<RowInstructions> VectorInstructions()
{
	std::vector<RowInstructions> all;
	if (best_row_instructions() >= RowInstructions::kSsse3)
		all.push_back(RowInstructions::kSsse3);
	if (best_row_instructions() >= RowInstructions::kAvx2)
		all.push_back(RowInstructions::kAvx2);
	return all;
}

// The plain loop and every vector path this processor has.
std::vector<RowInstructions> AllInstructions()
{
	std::vector<RowInstructions> all = VectorInstructions();
	all.insert(all.begin(), RowInstructions::kPlain);
	return all;
}

TEST(PixelRows, VectorRowsMatchThePlainLoop)
{
	constexpr uint32 kUntouched = 0x5a5a5a5a;
	constexpr int kGuard = 8;
	std::mt19937 random(1234);
	for (const int bands : {1, 2, 3, 4}) {
		for (const int width : Widths()) {
			// Exactly the row, so that a read past its end is an error under the sanitizer.
			std::vector<uint8> in(size_t(width) * size_t(bands));
			for (uint8& byte : in)
				byte = uint8(random());
			std::vector<uint32> plain(size_t(width + kGuard), kUntouched);
			WriteRGB32Row(in.data(), bands, width, plain.data(), 1, RowInstructions::kPlain);
			for (const RowInstructions instructions : VectorInstructions()) {
				SCOPED_TRACE(testing::Message() << bands << " bands, width " << width
					<< ", instructions " << int(instructions));
				std::vector<uint32> vector(size_t(width + kGuard), kUntouched);
				WriteRGB32Row(in.data(), bands, width, vector.data(), 1, instructions);
				EXPECT_EQ(std::memcmp(plain.data(), vector.data(),
					vector.size() * sizeof(uint32)), 0);
			}
			for (int x = width; x < width + kGuard; x++)
				ASSERT_EQ(plain[size_t(x)], kUntouched);
		}
	}
}

// B_RGB32 in memory: blue, green, red, then 255; transparency over black.
TEST(PixelRows, BytesAreBlueGreenRedOpaque)
{
	struct Case {
		int bands;
		std::vector<uint8> in;
		uint8 out[4];
	};
	const Case cases[] = {
		{1, {200}, {200, 200, 200, 255}},
		{2, {200, 255}, {200, 200, 200, 255}},
		{2, {200, 0}, {0, 0, 0, 255}},
		{3, {10, 20, 30}, {30, 20, 10, 255}},
		{4, {10, 20, 30, 255}, {30, 20, 10, 255}},
		{4, {255, 128, 0, 128}, {0, 64, 128, 255}},
	};
	for (const Case& test : cases) {
		for (const RowInstructions instructions : AllInstructions()) {
			// The same pixel 40 times, through the vector blocks and the rest.
			constexpr int kWidth = 40;
			std::vector<uint8> in;
			for (int x = 0; x < kWidth; x++)
				in.insert(in.end(), test.in.begin(), test.in.end());
			std::vector<uint32> out(kWidth);
			WriteRGB32Row(in.data(), test.bands, kWidth, out.data(), 1, instructions);
			for (int x = 0; x < kWidth; x++) {
				SCOPED_TRACE(testing::Message() << test.bands << " bands, pixel " << x);
				EXPECT_EQ(std::memcmp(&out[size_t(x)], test.out, 4), 0);
			}
		}
	}
}

// Turned rows (a step other than one) go through the plain loop with the same pixels.
TEST(PixelRows, StepsPlaceTheSamePixels)
{
	constexpr int kWidth = 45;
	std::mt19937 random(99);
	std::vector<uint8> in(size_t(kWidth) * 3);
	for (uint8& byte : in)
		byte = uint8(random());
	std::vector<uint32> upright(kWidth), turned(size_t(kWidth) * 3);
	WriteRGB32Row(in.data(), 3, kWidth, upright.data(), 1);
	WriteRGB32Row(in.data(), 3, kWidth, turned.data() + turned.size() - 1, -3);
	for (int x = 0; x < kWidth; x++)
		EXPECT_EQ(turned[turned.size() - 1 - size_t(x) * 3], upright[size_t(x)]);
}

}  // namespace
