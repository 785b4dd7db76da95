// The 4:2:0 conversion of the media kit beside libswscale's for the same matrix and range: luma
// the same to a level, chroma of smooth colours to two (libswscale filters chroma with its
// scaler's kernel, the media kit averages each 2 x 2 block). At an odd width or height the last
// chroma samples stand for the edge pixels alone, which libswscale's filter does not keep to:
// there, and at the smallest sizes, where it goes wrong (and writes past its planes), the
// conversion is checked against the colour equations in floating point. With vector instructions
// the conversion gives the same bytes as without.
#include <Yuv420Rows.h>

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

using namespace BPrivate::media;

struct Planes {
	std::vector<uint8> y, u, v;
	int width, height;
	int ChromaWidth() const { return (width + 1) / 2; }

	// Planes for a width x height frame, their rows as long as they need.
	static Planes Sized(int width, int height)
	{
		Planes planes{{}, {}, {}, width, height};
		const size_t chroma = size_t(planes.ChromaWidth()) * size_t((height + 1) / 2);
		planes.y.resize(size_t(width) * size_t(height));
		planes.u.resize(chroma);
		planes.v.resize(chroma);
		return planes;
	}
};

// The matrix's weights of red and blue in luma.
double RedWeight(bool bt709)
{
	return bt709 ? 0.2126 : 0.299;
}

double BlueWeight(bool bt709)
{
	return bt709 ? 0.0722 : 0.114;
}

// Smooth diagonal gradients of all three channels.
std::vector<uint8> Gradient(int width, int height)
{
	std::vector<uint8> pixels(size_t(width) * size_t(height) * 4);
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			uint8* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
			p[0] = uint8(255 * x / std::max(1, width - 1));
			p[1] = uint8(255 * y / std::max(1, height - 1));
			p[2] = uint8(255 - 255 * (x + y) / std::max(1, width + height - 2));
			p[3] = 0;
		}
	}
	return pixels;
}

Planes Ours(const std::vector<uint8>& pixels, int width, int height, bool bt709, bool full)
{
	Planes out = Planes::Sized(width, height);
	const int cw = out.ChromaWidth();
	uint8* const planes[3] = {out.y.data(), out.u.data(), out.v.data()};
	const int rows[3] = {width, cw, cw};
	convert_to_yuv420(yuv420_matrix(bt709, full), pixels.data(), width * 4, width, height,
		planes, rows);
	return out;
}

Planes Swscale(const std::vector<uint8>& pixels, int width, int height, bool bt709, bool full)
{
	Planes out = Planes::Sized(width, height);
	const int cw = out.ChromaWidth();
	SwsContext* scaler = sws_getContext(width, height, AV_PIX_FMT_BGR0, width, height,
		AV_PIX_FMT_YUV420P, SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr,
		nullptr, nullptr);
	EXPECT_NE(scaler, nullptr);
	if (scaler == nullptr)
		return out;
	sws_setColorspaceDetails(scaler, sws_getCoefficients(SWS_CS_DEFAULT), 1,
		sws_getCoefficients(bt709 ? SWS_CS_ITU709 : SWS_CS_ITU601), full ? 1 : 0, 0, 1 << 16,
		1 << 16);
	const uint8* source[4] = {pixels.data(), nullptr, nullptr, nullptr};
	const int sourceRows[4] = {width * 4, 0, 0, 0};
	uint8* planes[4] = {out.y.data(), out.u.data(), out.v.data(), nullptr};
	const int rows[4] = {width, cw, cw, 0};
	sws_scale(scaler, source, sourceRows, 0, height, planes, rows);
	sws_freeContext(scaler);
	return out;
}

int WorstDifference(const std::vector<uint8>& a, const std::vector<uint8>& b)
{
	int worst = 0;
	for (size_t i = 0; i < a.size() && i < b.size(); i++) {
		worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
	}
	return worst;
}

// The chroma of the mean colour of the block at (cx, cy), the edge pixels repeated, from the
// matrix's definition.
void ExactChroma(const std::vector<uint8>& pixels, int width, int height, int cx, int cy,
	bool bt709, bool full, double* u, double* v)
{
	const double kr = RedWeight(bt709), kb = BlueWeight(bt709);
	double r = 0, g = 0, b = 0;
	for (int dy = 0; dy < 2; dy++) {
		for (int dx = 0; dx < 2; dx++) {
			const int x = std::min(2 * cx + dx, width - 1), y = std::min(2 * cy + dy, height - 1);
			const uint8* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
			b += p[0] / 4.0;
			g += p[1] / 4.0;
			r += p[2] / 4.0;
		}
	}
	const double luma = kr * r + (1 - kr - kb) * g + kb * b;
	const double scale = full ? 1.0 : 224.0 / 255.0;
	*u = 128 + scale * (b - luma) / (2 * (1 - kb));
	*v = 128 + scale * (r - luma) / (2 * (1 - kr));
}

struct Size {
	int width, height;
};

TEST(Yuv420Rows, AgreesWithLibswscaleForEachMatrixAndRange)
{
	for (const Size size : {Size{64, 48}, Size{1280, 720}}) {
		const std::vector<uint8> pixels = Gradient(size.width, size.height);
		for (const bool bt709 : {false, true}) {
			for (const bool full : {false, true}) {
				SCOPED_TRACE(testing::Message() << size.width << "x" << size.height
					<< (bt709 ? " BT.709" : " BT.601") << (full ? " full" : " limited"));
				const Planes ours = Ours(pixels, size.width, size.height, bt709, full);
				const Planes theirs = Swscale(pixels, size.width, size.height, bt709, full);
				EXPECT_LE(WorstDifference(ours.y, theirs.y), 1);
				EXPECT_LE(WorstDifference(ours.u, theirs.u), 2);
				EXPECT_LE(WorstDifference(ours.v, theirs.v), 2);
			}
		}
	}
}

TEST(Yuv420Rows, OddSizesKeepTheirEdgeColours)
{
	for (const Size size : {Size{37, 23}, Size{1, 1}, Size{2, 2}, Size{3, 5}, Size{6, 1}}) {
		const std::vector<uint8> pixels = Gradient(size.width, size.height);
		for (const bool bt709 : {false, true}) {
			for (const bool full : {false, true}) {
				SCOPED_TRACE(testing::Message() << size.width << "x" << size.height
					<< (bt709 ? " BT.709" : " BT.601") << (full ? " full" : " limited"));
				const Planes ours = Ours(pixels, size.width, size.height, bt709, full);
				const double kr = RedWeight(bt709), kb = BlueWeight(bt709);
				double worst = 0;
				for (size_t i = 0; i < ours.y.size(); i++) {
					const uint8* p = &pixels[i * 4];
					const double luma = kr * p[2] + (1 - kr - kb) * p[1] + kb * p[0];
					const double y = full ? luma : 16 + luma * 219.0 / 255.0;
					worst = std::max(worst, std::fabs(ours.y[i] - y));
				}
				for (int cy = 0; cy < (size.height + 1) / 2; cy++) {
					for (int cx = 0; cx < ours.ChromaWidth(); cx++) {
						double u, v;
						ExactChroma(pixels, size.width, size.height, cx, cy, bt709, full, &u, &v);
						const size_t at = size_t(cy) * size_t(ours.ChromaWidth()) + size_t(cx);
						worst = std::max({worst, std::fabs(ours.u[at] - u),
							std::fabs(ours.v[at] - v)});
					}
				}
				EXPECT_LE(worst, 1.0);
			}
		}
	}
}

// Random pixels, a third of their bands at 0 or 255 (where the clamping is), the unused byte
// random too, rows further apart than their pixels; the planes' rows longer than they need, the
// bytes past each row checked untouched.
TEST(Yuv420Rows, VectorsGiveTheSameBytes)
{
	if (!yuv420_has_vectors())
		GTEST_SKIP() << "no vector instructions on this processor";
	constexpr uint8 kUntouched = 0xa5;
	constexpr int kGuard = 40;
	std::mt19937 random(42);
	std::vector<int> widths;
	for (int width = 1; width <= 67; width++)
		widths.push_back(width);
	widths.push_back(1920);
	for (const int width : widths) {
		for (const int height : {1, 2, 3, 4}) {
			const int32 bytesPerRow = width * 4 + 12;
			std::vector<uint8> pixels(size_t(bytesPerRow) * size_t(height));
			for (uint8& byte : pixels)
				byte = random() % 3 == 0 ? uint8(random() % 2 * 255) : uint8(random());
			const int cw = (width + 1) / 2, ch = (height + 1) / 2;
			const int rows[3] = {width + kGuard, cw + kGuard, cw + kGuard};
			for (const bool bt709 : {false, true}) {
				for (const bool full : {false, true}) {
					SCOPED_TRACE(testing::Message() << width << "x" << height
						<< (bt709 ? " BT.709" : " BT.601") << (full ? " full" : " limited"));
					std::vector<uint8> made[2][3];
					for (const bool vectors : {false, true}) {
						std::vector<uint8>* out = made[vectors ? 1 : 0];
						out[0].assign(size_t(rows[0]) * size_t(height), kUntouched);
						out[1].assign(size_t(rows[1]) * size_t(ch), kUntouched);
						out[2].assign(size_t(rows[2]) * size_t(ch), kUntouched);
						uint8* const planes[3] = {out[0].data(), out[1].data(), out[2].data()};
						convert_to_yuv420(yuv420_matrix(bt709, full), pixels.data(), bytesPerRow,
							width, height, planes, rows, vectors);
					}
					for (int plane = 0; plane < 3; plane++) {
						EXPECT_EQ(made[0][plane], made[1][plane]) << "plane " << plane;
						const int used = plane == 0 ? width : cw;
						for (size_t at = 0; at < made[1][plane].size(); at++) {
							if (int(at % size_t(rows[plane])) >= used) {
								ASSERT_EQ(made[1][plane][at], kUntouched) << "plane " << plane;
							}
						}
					}
				}
			}
		}
	}
}

}  // namespace
