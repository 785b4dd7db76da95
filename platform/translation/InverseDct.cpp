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

inline uint8 Sample(float value)
{
	// value carries the level shift and half a step: truncating rounds it.
	return uint8(std::clamp(int(value), 0, 255));
}

template<int kSize>
void Transform(const int16* coefficients, const uint16* quant, uint8* out, ptrdiff_t stride)
{
	static const Basis basis = MakeBasis(kSize);
	const auto& w = basis.weight;

	// Only the rows of frequencies that hold a coefficient take part.
	float rows[kSize][kSize];
	int used[kSize];
	int count = 0;
	bool onlyMean = true;
	for (int v = 0; v < kSize; v++) {
		float f[kSize];
		bool any = false;
		for (int u = 0; u < kSize; u++) {
			const int16 coefficient = coefficients[v * 8 + u];
			f[u] = float(coefficient) * float(quant[v * 8 + u]);
			any |= coefficient != 0;
		}
		if (!any)
			continue;
		if (v != 0 || std::any_of(coefficients + 1, coefficients + kSize,
				[](int16 c) { return c != 0; }))
			onlyMean = false;
		for (int i = 0; i < kSize; i++) {
			float sum = 0;
			for (int u = 0; u < kSize; u++)
				sum += f[u] * w[i][u];
			rows[v][i] = sum;
		}
		used[count++] = v;
	}

	// A block of one flat colour (common in skies and shadows) needs no second pass.
	if (onlyMean) {
		const float mean = count == 0 ? 0.0f : rows[0][0] * w[0][0];
		const uint8 value = Sample(mean + 128.5f);
		for (int j = 0; j < kSize; j++)
			std::fill(out + j * stride, out + j * stride + kSize, value);
		return;
	}

	float samples[kSize][kSize];
	for (int j = 0; j < kSize; j++)
		std::fill(samples[j], samples[j] + kSize, 128.5f);
	for (int k = 0; k < count; k++) {
		const int v = used[k];
		for (int j = 0; j < kSize; j++) {
			const float weight = w[j][v];
			for (int i = 0; i < kSize; i++)
				samples[j][i] += weight * rows[v][i];
		}
	}
	for (int j = 0; j < kSize; j++) {
		for (int i = 0; i < kSize; i++)
			out[j * stride + i] = Sample(samples[j][i]);
	}
}

}  // namespace

void InverseDct(const int16* coefficients, const uint16* quant, int size, uint8* out,
	ptrdiff_t stride)
{
	switch (size) {
		case 8:
			Transform<8>(coefficients, quant, out, stride);
			break;
		case 4:
			Transform<4>(coefficients, quant, out, stride);
			break;
		case 2:
			Transform<2>(coefficients, quant, out, stride);
			break;
		case 1:
			out[0] = Sample(float(coefficients[0]) * float(quant[0]) / 8 + 128.5f);
			break;
		default:
			break;
	}
}

}  // namespace BPrivate
