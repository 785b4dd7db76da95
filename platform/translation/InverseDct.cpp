#include <InverseDct.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace BPrivate {

namespace {

// weight[i][u]: how much of the coefficient of frequency u goes into sample i, for one size.
struct Basis {
	float weight[8][8] = {};
};

Basis MakeBasis(int size)
{
	Basis basis;
	for (int i = 0; i < size; i++) {
		for (int u = 0; u < size; u++) {
			const double c = u == 0 ? std::numbers::sqrt2 / 2 : 1.0;
			basis.weight[i][u] = float(c / 2
				* std::cos((2 * i + 1) * u * std::numbers::pi / (2 * size)));
		}
	}
	return basis;
}

template<int kSize>
const Basis& BasisOf()
{
	static const Basis basis = MakeBasis(kSize);
	return basis;
}

inline uint8 Sample(float value)
{
	// value carries the level shift and half a step: truncating rounds it.
	return uint8(std::clamp(int(value), 0, 255));
}

// kWidth samples across from the lowest kWidth horizontal frequencies, kHeight down from the
// lowest kHeight vertical ones.
template<int kWidth, int kHeight>
void Transform(const int16* coefficients, const uint16* quant, uint8* out, ptrdiff_t stride)
{
	const auto& across = BasisOf<kWidth>().weight;
	const auto& down = BasisOf<kHeight>().weight;

	// Only the rows of frequencies that hold a coefficient take part.
	float rows[kHeight][kWidth];
	int used[kHeight];
	int count = 0;
	bool onlyMean = true;
	for (int v = 0; v < kHeight; v++) {
		float f[kWidth];
		bool any = false;
		for (int u = 0; u < kWidth; u++) {
			const int16 coefficient = coefficients[v * 8 + u];
			f[u] = float(coefficient) * float(quant[v * 8 + u]);
			any |= coefficient != 0;
		}
		if (!any)
			continue;
		if (v != 0 || std::any_of(coefficients + 1, coefficients + kWidth,
				[](int16 c) { return c != 0; }))
			onlyMean = false;
		for (int i = 0; i < kWidth; i++) {
			float sum = 0;
			for (int u = 0; u < kWidth; u++)
				sum += f[u] * across[i][u];
			rows[v][i] = sum;
		}
		used[count++] = v;
	}

	// A block of one flat colour (common in skies and shadows) needs no second pass.
	if (onlyMean) {
		const float mean = count == 0 ? 0.0f : rows[0][0] * down[0][0];
		const uint8 value = Sample(mean + 128.5f);
		for (int j = 0; j < kHeight; j++)
			std::fill(out + j * stride, out + j * stride + kWidth, value);
		return;
	}

	float samples[kHeight][kWidth];
	for (int j = 0; j < kHeight; j++)
		std::fill(samples[j], samples[j] + kWidth, 128.5f);
	for (int k = 0; k < count; k++) {
		const int v = used[k];
		for (int j = 0; j < kHeight; j++) {
			const float weight = down[j][v];
			for (int i = 0; i < kWidth; i++)
				samples[j][i] += weight * rows[v][i];
		}
	}
	for (int j = 0; j < kHeight; j++) {
		for (int i = 0; i < kWidth; i++)
			out[j * stride + i] = Sample(samples[j][i]);
	}
}

template<int kWidth>
void TransformDown(const int16* coefficients, const uint16* quant, int height, uint8* out,
	ptrdiff_t stride)
{
	switch (height) {
		case 8:
			Transform<kWidth, 8>(coefficients, quant, out, stride);
			break;
		case 4:
			Transform<kWidth, 4>(coefficients, quant, out, stride);
			break;
		case 2:
			Transform<kWidth, 2>(coefficients, quant, out, stride);
			break;
		case 1:
			Transform<kWidth, 1>(coefficients, quant, out, stride);
			break;
		default:
			break;
	}
}

}  // namespace

void InverseDct(const int16* coefficients, const uint16* quant, int width, int height, uint8* out,
	ptrdiff_t stride)
{
	switch (width) {
		case 8:
			TransformDown<8>(coefficients, quant, height, out, stride);
			break;
		case 4:
			TransformDown<4>(coefficients, quant, height, out, stride);
			break;
		case 2:
			TransformDown<2>(coefficients, quant, height, out, stride);
			break;
		case 1:
			TransformDown<1>(coefficients, quant, height, out, stride);
			break;
		default:
			break;
	}
}

}  // namespace BPrivate
