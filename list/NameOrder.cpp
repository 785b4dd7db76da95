#include "NameOrder.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <new>

namespace {

// How a run of digits is written into the text that is collated: its length without leading
// zeros as two digits, then those digits, so that runs compare as the numbers they are while
// the characters around them compare as the locale has it.
const size_t kMaxDigits = 99;

bool IsDigit(char c)
{
	return c >= '0' && c <= '9';
}

// Switches the calling thread to a locale for as long as it lives.
class ThreadLocale {
public:
	explicit ThreadLocale(locale_t locale)
		: mOld(locale != (locale_t)0 ? uselocale(locale) : (locale_t)0)
	{
	}
	~ThreadLocale()
	{
		if (mOld != (locale_t)0)
			uselocale(mOld);
	}

private:
	locale_t mOld;
};

}  // namespace

NameOrder::NameOrder()
	: mLocale((locale_t)0)
{
	const char* const names[] = {"", "C.UTF-8", "C"};
	for (const char* name : names) {
		mLocale = newlocale(LC_ALL_MASK, name, (locale_t)0);
		if (mLocale != (locale_t)0)
			break;
	}
}

NameOrder::~NameOrder()
{
	if (mLocale != (locale_t)0)
		freelocale(mLocale);
}

void NameOrder::AppendText(const char* start, const char* end, std::string& text) const
{
	// Case folded character by character.
	mbstate_t state = {};
	while (start < end) {
		wchar_t c;
		const size_t used = mbrtowc(&c, start, size_t(end - start), &state);
		if (used == 0 || used == size_t(-1) || used == size_t(-2)) {
			// Not a character of the locale's encoding: the byte as it is.
			state = mbstate_t();
			text += char(tolower(static_cast<unsigned char>(*start)));
			start++;
			continue;
		}
		char bytes[MB_LEN_MAX];
		mbstate_t out = {};
		const size_t made = wcrtomb(bytes, wchar_t(towlower(wint_t(c))), &out);
		if (made == size_t(-1))
			text.append(start, used);
		else
			text.append(bytes, made);
		start += used;
	}
}

void NameOrder::AppendKey(const char* start, const char* end, std::string& key) const
{
	std::string text;
	while (start < end) {
		const char* run = start;
		if (IsDigit(*start)) {
			while (run < end && IsDigit(*run))
				run++;
			// Leading zeros do not count; a longer number is a larger one.
			const char* digits = start;
			while (digits < run - 1 && *digits == '0')
				digits++;
			const size_t count = std::min(size_t(run - digits), kMaxDigits);
			text += char('0' + count / 10);
			text += char('0' + count % 10);
			text.append(digits, count);
		} else {
			while (run < end && !IsDigit(*run))
				run++;
			AppendText(start, run, text);
		}
		start = run;
	}
	const size_t length = strxfrm(NULL, text.c_str(), 0);
	const size_t at = key.size();
	key.resize(at + length + 1);
	strxfrm(&key[at], text.c_str(), length + 1);
	// strxfrm() ends with a NUL, which stays to end the part: it sorts before any key byte, so
	// that the folder is compared only between equal names.
}

void NameOrder::MakeKey(const char* path, std::string& key) const
{
	key.clear();
	if (path == NULL)
		path = "";
	ThreadLocale locale(mLocale);
	const char* end = path + strlen(path);
	const char* slash = strrchr(path, '/');
	const char* name = slash != NULL ? slash + 1 : path;
	AppendKey(name, end, key);
	AppendKey(path, name, key);
}
status_t NameOrder::Order(const std::vector<const char*>& paths, std::vector<int32>& order) const
{
	try {
		std::vector<std::string> keys(paths.size());
		for (size_t i = 0; i < paths.size(); i++)
			MakeKey(paths[i], keys[i]);
		order.resize(paths.size());
		for (size_t i = 0; i < order.size(); i++)
			order[i] = int32(i);
		std::stable_sort(order.begin(), order.end(),
			[&keys](int32 a, int32 b) { return keys[size_t(a)] < keys[size_t(b)]; });
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	return B_OK;
}
