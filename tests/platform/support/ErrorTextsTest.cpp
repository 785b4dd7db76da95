#include <SupportDefs.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <type_traits>

namespace {

TEST(ErrorTexts, StatusValuesAreBeOSValues)
{
	EXPECT_EQ(uint32(B_BAD_VALUE), 0x80000005u);
	EXPECT_EQ(uint32(B_MISMATCHED_VALUES), 0x80000006u);
	EXPECT_EQ(uint32(B_NO_INIT), 0x8000000Du);
	EXPECT_EQ(uint32(B_ENTRY_NOT_FOUND), 0x80006003u);
	EXPECT_EQ(uint32(B_MEDIA_BAD_FORMAT), 0x80004103u);
	EXPECT_EQ(uint32(B_NO_TRANSLATOR), 0x80004800u);
	EXPECT_EQ(B_ERROR, -1);
}

// The program prints "0x%lx (%s)" of a status: every status a kit can return reads as words.
TEST(ErrorTexts, EveryStatusHasReadableText)
{
	const int statuses[] = {B_ERROR, B_NO_MEMORY, B_IO_ERROR, B_PERMISSION_DENIED, B_BAD_INDEX,
		B_BAD_TYPE, B_BAD_VALUE, B_MISMATCHED_VALUES, B_NAME_NOT_FOUND, B_TIMED_OUT, B_NO_INIT,
		B_BUSY, B_NOT_ALLOWED, B_BAD_DATA, B_BAD_HANDLER, B_MEDIA_BAD_FORMAT,
		B_STREAM_NOT_FOUND, B_RESOURCE_UNAVAILABLE, B_NO_TRANSLATOR, B_ILLEGAL_DATA,
		B_FILE_ERROR, B_FILE_EXISTS, B_ENTRY_NOT_FOUND, B_NAME_TOO_LONG, B_NOT_A_DIRECTORY,
		B_DEVICE_FULL, B_READ_ONLY_DEVICE, B_IS_A_DIRECTORY, B_LINK_LIMIT, B_UNSUPPORTED};
	for (int status : statuses) {
		const std::string text = strerror(status);
		SCOPED_TRACE(status);
		EXPECT_FALSE(text.empty());
		EXPECT_EQ(text.find("Unknown"), std::string::npos) << text;
	}
	EXPECT_STREQ(strerror(B_BAD_VALUE), "Invalid argument");
	EXPECT_STREQ(strerror(B_MISMATCHED_VALUES), "Mismatched values");
	EXPECT_STREQ(strerror(B_NO_INIT), "Not initialized");
}

TEST(ErrorTexts, PlainErrnoKeepsLibcText)
{
	char expected[256];
	for (int err : {ENOENT, EACCES, ENOSPC, EDOM}) {
		const char* libc = strerror_r(err, expected, sizeof(expected));
		EXPECT_STREQ(strerror(err), libc);
	}
}

TEST(ErrorTexts, ErrnoMapsToStatusAndBack)
{
	struct Case {
		int errnoValue;
		int status;
	} cases[] = {
		{0, B_OK},
		{ENOENT, B_ENTRY_NOT_FOUND},
		{EACCES, B_PERMISSION_DENIED},
		{ENOSPC, B_DEVICE_FULL},
		{EROFS, B_READ_ONLY_DEVICE},
		{EISDIR, B_IS_A_DIRECTORY},
		{ENAMETOOLONG, B_NAME_TOO_LONG},
		{ENOMEM, B_NO_MEMORY},
		{EINVAL, B_BAD_VALUE},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(status_for_errno(c.errnoValue), c.status) << c.errnoValue;
		if (c.errnoValue != 0) {
			EXPECT_EQ(errno_for_status(c.status), c.errnoValue);
		}
	}
	// An errno without a kit code of its own still reads as the C library's text.
	const int status = status_for_errno(EDOM);
	EXPECT_LT(status, 0);
	EXPECT_EQ(errno_for_status(status), EDOM);
	EXPECT_STREQ(strerror(status), strerror(EDOM));
}

// The program prints a status as its 32 bits in hexadecimal (0x80000006); a wider status_t
// would carry a failure's sign into the bits above.
TEST(ErrorTexts, HexadecimalOfStatusIs32Bit)
{
	EXPECT_EQ(sizeof(status_t), 4u);
	EXPECT_TRUE(std::is_signed_v<status_t>) << "failures are negative";
}

TEST(ErrorTexts, UnknownNegativeValueIsNamedByItsValue)
{
	EXPECT_STREQ(strerror(int(0x80000777)), "Unknown error 0x80000777");
}

}  // namespace
