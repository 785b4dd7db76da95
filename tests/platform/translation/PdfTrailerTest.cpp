// The trailer check that keeps PDFs whose cross-reference offset points past their end away from
// poppler, on tails written out here and on the tail of a real PDF written by cairo.
#include "TestPictures.h"

#include <PdfTrailer.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using BPrivate::kPdfTailLength;
using BPrivate::PdfCrossReferenceIsPastEnd;
using namespace test_pictures;

bool PastEnd(const std::string& tail, uint64 fileSize)
{
	return PdfCrossReferenceIsPastEnd(
		reinterpret_cast<const uint8*>(tail.data()), tail.size(), fileSize);
}

TEST(PdfTrailer, TheLastStartxrefDecides)
{
	const struct Case {
		const char* name;
		std::string tail;
		uint64 fileSize;
		bool pastEnd;
	} cases[] = {
		{"offset inside the file", "trailer\n<< /Size 5 >>\nstartxref\n1234\n%%EOF\n", 2000,
			false},
		{"offset at the last byte", "startxref\n1999\n%%EOF\n", 2000, false},
		{"offset at the end", "startxref\n2000\n%%EOF\n", 2000, true},
		{"offset past the end", "startxref\n2001\n%%EOF\n", 2000, true},
		{"the kept hang: no space, no %%EOF", "stream\nstartxref147\n%", 47, true},
		{"carriage returns and tabs", "startxref\r\n\t 9000\r\n%%EOF\r\n", 8000, true},
		{"a number that does not fit 64 bits", "startxref\n123456789012345678901234567890\n",
			1000, true},
		{"leading zeros", "startxref\n00042\n%%EOF\n", 100, false},
		{"offset 0: poppler rebuilds", "startxref\n0\n%%EOF\n", 100, false},
		{"no startxref: poppler rebuilds", "trailer\n<< >>\n%%EOF\n", 100, false},
		{"startxref without a number", "startxref\n%%EOF\n", 100, false},
		{"startxref at the very end", "trailer\n<< >>\nstartxref", 100, false},
		{"a sign is no number", "startxref\n-5\n%%EOF\n", 100, false},
		{"a word cut short", "startxre 999\n", 100, false},
		{"an earlier one past the end, the last inside",
			"startxref\n9999\n%%EOF\nxref\nstartxref\n50\n%%EOF\n", 100, false},
		{"an earlier one inside, the last past the end",
			"startxref\n50\n%%EOF\nxref\nstartxref\n9999\n%%EOF\n", 100, true},
		{"bytes of every kind around it",
			std::string("\0\xff\x80startxref \x00 12", 17), 10, false},
	};
	for (const Case& c : cases)
		EXPECT_EQ(PastEnd(c.tail, c.fileSize), c.pastEnd) << c.name;
	EXPECT_FALSE(PdfCrossReferenceIsPastEnd(nullptr, 0, 100));
	EXPECT_FALSE(PastEnd("", 100));
}

// The tail of a real PDF (as the reader takes it: at most kPdfTailLength bytes) passes; the same
// tail with its offset moved past the end does not.
TEST(PdfTrailer, ARealPdfPassesUntilItsOffsetIsMovedPastTheEnd)
{
	TempFolder folder;
	const std::string path = folder.File("real.pdf");
	WritePdf(path, 64, 48, {200, 40, 40}, {40, 80, 200});
	const std::vector<char> bytes = ReadFile(path);
	ASSERT_FALSE(bytes.empty());
	const size_t from = bytes.size() > kPdfTailLength ? bytes.size() - kPdfTailLength : 0;
	std::string tail(bytes.begin() + std::ptrdiff_t(from), bytes.end());
	EXPECT_FALSE(PastEnd(tail, bytes.size()));

	const size_t keyword = tail.rfind("startxref");
	ASSERT_NE(keyword, std::string::npos);
	const size_t number = tail.find_first_of("0123456789", keyword);
	const size_t numberEnd = tail.find_first_not_of("0123456789", number);
	ASSERT_NE(numberEnd, std::string::npos);
	tail.replace(number, numberEnd - number, std::to_string(bytes.size() + 100));
	EXPECT_TRUE(PastEnd(tail, bytes.size()));
}

}  // namespace
