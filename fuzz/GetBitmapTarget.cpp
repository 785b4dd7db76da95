// get_bitmap: BTranslationUtils::GetBitmap on a file of any bytes. The file's name has no
// extension, so libvips picks the decoder by content alone, as it does for most files a user
// drops. Whatever the bytes, the call gives NULL or a valid opaque B_RGB32 bitmap.
#include "FuzzTarget.h"

#include <Bitmap.h>
#include <TranslationUtils.h>

#include <filesystem>
#include <memory>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The input as a file in a folder of this process's own, removed at exit.
class InputFolder {
public:
	// The file, holding exactly these bytes.
	const char* Write(const uint8_t* data, size_t size)
	{
		const int fd = open(fFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
		FUZZ_CHECK(fd >= 0);
		for (size_t done = 0; done < size;) {
			const ssize_t written = write(fd, data + done, size - done);
			FUZZ_CHECK(written > 0);
			done += size_t(written);
		}
		FUZZ_CHECK(close(fd) == 0);
		return fFile.c_str();
	}

private:
	FuzzScratchFolder fFolder;
	const std::string fFile = fFolder.Path() + "/input";
};

void CheckBitmap(const BBitmap& bitmap)
{
	FUZZ_CHECK(bitmap.IsValid());
	FUZZ_CHECK(bitmap.ColorSpace() == B_RGB32);
	const int32 width = bitmap.PixelWidth();
	const int32 height = bitmap.PixelHeight();
	FUZZ_CHECK(width >= 1 && width <= kMaxBitmapDimension);
	FUZZ_CHECK(height >= 1 && height <= kMaxBitmapDimension);
	FUZZ_CHECK(bitmap.BytesPerRow() >= width * 4);
	FUZZ_CHECK(int64_t(bitmap.BitsLength()) >= int64_t(bitmap.BytesPerRow()) * height);
	// Every pixel opaque; large pictures are looked at on their first and last rows only.
	const uint8_t* bits = static_cast<const uint8_t*>(bitmap.Bits());
	const bool all = int64_t(width) * height <= (int64_t(1) << 20);
	for (int32 y = 0; y < height; y = (all || y == height - 1) ? y + 1 : height - 1) {
		const uint8_t* row = bits + int64_t(y) * bitmap.BytesPerRow();
		for (int32 x = 0; x < width; x++)
			FUZZ_CHECK(row[x * 4 + 3] == 255);
	}
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static InputFolder folder;
	const char* path = folder.Write(data, size);
	std::unique_ptr<BBitmap> bitmap(BTranslationUtils::GetBitmap(path));
	if (bitmap)
		CheckBitmap(*bitmap);
	return 0;
}
