/*
 * Reads a resource description and hands each resource it builds to a ResourceArchiveWriter.
 * Next() cuts the text into tokens and Peek() looks one ahead; ReadResource() takes the type code,
 * id, name and kind, then builds the bytes itself or through ReadVersion(), ReadMessage() or
 * ReadPixels(). The parsing methods return false on failure, after Fail() has recorded the
 * message, and Parse() turns that into a status. Resources are added one at a time, so those
 * before an error remain in the writer.
 */
#include "ResourceDescription.h"

#include <Message.h>

#include "../LittleEndian.h"
#include "../ResourceArchiveWriter.h"
#include "PixelsText.h"

#include <cstring>
#include <fstream>
#include <limits>
#include <new>
#include <sstream>

namespace BPrivate {

namespace {

// Both sizes count a terminating zero. With the five 4-byte numbers, a version record takes 20 +
// 64 + 256 = 340 bytes.
constexpr size_t kShortInfoSize = 64;
constexpr size_t kLongInfoSize = 256;

// One unit of the text. The end of the text is a token of its own, kEnd, so that a false from
// Next() can mean an error and nothing else.
struct Token {
	enum Kind { kTypeCode, kNumber, kText, kWord, kEnd };
	Kind kind = kEnd;
	std::string text;  // a text's bytes, a word
	int64 number = 0;  // a number, a type code
	int line = 0;
};

class Parser {
public:
	Parser(const std::string& text, const std::string& sourceName, const std::string& folder,
		ResourceArchiveWriter* writer, std::vector<std::string>* inputs)
		:
		fText(text),
		fSourceName(sourceName),
		fFolder(folder),
		fWriter(writer),
		fInputs(inputs)
	{
	}

	status_t Parse(std::string* error);

private:
	bool Fail(int line, const std::string& message);
	bool Next(Token* token);
	bool Peek(Token* token);
	bool Expect(Token::Kind kind, const char* what, Token* token);
	bool ExpectNumber(const char* what, int64 min, int64 max, int64* value);
	bool ReadResource();
	bool ReadVersion(std::vector<uint8>* data);
	bool ReadMessage(std::vector<uint8>* data);
	bool ReadPixels(std::vector<uint8>* data);

	bool ReadNumber(Token* token);
	bool ReadText(Token* token);
	bool ReadTypeCode(Token* token);

	// These are references and borrowed pointers: what they refer to must outlive the parser.
	const std::string& fText;
	const std::string& fSourceName;
	const std::string& fFolder;
	ResourceArchiveWriter* fWriter;
	std::vector<std::string>* fInputs;
	size_t fAt = 0;
	int fLine = 1;
	// When set, fPeeked holds a token already scanned, and fAt and fLine stand behind it.
	bool fHavePeeked = false;
	Token fPeeked;
	std::string fError;
	// The status Parse() returns on failure. It is B_BAD_DATA unless the writer refused a resource
	// and its own status was stored here.
	status_t fStatus = B_BAD_DATA;
};

// Undoes ReadTypeCode() for messages: the highest byte is the first character, so 0x49434F4E reads
// 'ICON'.
std::string TypeCodeText(uint32 type)
{
	std::string text = "'";
	for (int shift = 24; shift >= 0; shift -= 8)
		text += char(type >> shift);
	return text + "'";
}

void PutLittle32(std::vector<uint8>* data, uint32 value)
{
	uint8 bytes[4];
	write_le32(bytes, value);
	data->insert(data->end(), bytes, bytes + 4);
}

// The text in a field of size bytes, the rest zero.
void PutField(std::vector<uint8>* data, const std::string& text, size_t size)
{
	// The text must not be longer than size, or the copy would run past the field. ReadVersion()
	// checks the lengths before it calls this.
	const size_t start = data->size();
	data->resize(start + size, 0);
	memcpy(data->data() + start, text.data(), text.size());
}

status_t Parser::Parse(std::string* error)
{
	while (true) {
		Token token;
		if (!Peek(&token))
			break;
		// The text may end only here, between resources. Inside one, kEnd is a token of the wrong
		// kind and fails there.
		if (token.kind == Token::kEnd) {
			error->clear();
			return B_OK;
		}
		if (!ReadResource())
			break;
	}
	*error = fError;
	return fStatus;
}

bool Parser::Fail(int line, const std::string& message)
{
	// Keeps the first message, which is the one nearest the cause, and returns false so that
	// callers can return its result directly.
	if (fError.empty())
		fError = fSourceName + ":" + std::to_string(line) + ": " + message;
	return false;
}

bool Parser::Peek(Token* token)
{
	// Next() is called while fHavePeeked is still false, so it scans a new token. The flag is set
	// only if that succeeds; repeated peeks then give the same token.
	if (!fHavePeeked) {
		if (!Next(&fPeeked))
			return false;
		fHavePeeked = true;
	}
	*token = fPeeked;
	return true;
}

bool Parser::Next(Token* token)
{
	if (fHavePeeked) {
		fHavePeeked = false;
		*token = fPeeked;
		return true;
	}
	// Skips blanks, line ends and comments before a token. Only this loop counts lines, which
	// suffices because no accepted token contains a line end.
	while (fAt < fText.size()) {
		const char c = fText[fAt];
		if (c == '\n') {
			fLine++;
			fAt++;
		} else if (c == ' ' || c == '\t' || c == '\r') {
			fAt++;
		} else if (c == '#') {
			while (fAt < fText.size() && fText[fAt] != '\n')
				fAt++;
		} else {
			break;
		}
	}
	*token = Token();
	// Taken after the skipping, so that an error names the line the token starts on, not the one
	// where the previous token ended.
	token->line = fLine;
	if (fAt == fText.size())
		return true;
	const char c = fText[fAt];
	if (c == '\'')
		return ReadTypeCode(token);
	if (c == '"')
		return ReadText(token);
	if (c == '-' || (c >= '0' && c <= '9'))
		return ReadNumber(token);
	if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') {
		token->kind = Token::kWord;
		while (fAt < fText.size()) {
			const char w = fText[fAt];
			if (!((w >= 'a' && w <= 'z') || (w >= 'A' && w <= 'Z') || (w >= '0' && w <= '9')
					|| w == '_')) {
				break;
			}
			token->text += w;
			fAt++;
		}
		return true;
	}
	return Fail(fLine, std::string("unexpected '") + c + "'");
}

bool Parser::ReadTypeCode(Token* token)
{
	const size_t end = fText.find('\'', fAt + 1);
	// The quotes are not counted: with the opening one at 10 and the closing one at 15, 15 - 10 -
	// 1 = 4.
	if (end == std::string::npos || end - fAt - 1 != 4)
		return Fail(fLine, "a type code is four characters in single quotes");
	uint32 type = 0;
	for (size_t i = fAt + 1; i < end; i++) {
		const unsigned char c = uint8(fText[i]);
		if (c < ' ' || c > '~')
			return Fail(fLine, "a type code is four visible characters");
		// The first character ends up in the highest byte: 'APPV' becomes 0x41505056.
		type = type << 8 | c;
	}
	token->kind = Token::kTypeCode;
	token->number = type;
	fAt = end + 1;
	return true;
}

// Collects the bytes between the quotes with escapes resolved. A '#' in here is ordinary text,
// since comments are skipped only between tokens.
bool Parser::ReadText(Token* token)
{
	token->kind = Token::kText;
	fAt++;
	while (true) {
		if (fAt >= fText.size() || fText[fAt] == '\n')
			return Fail(token->line, "a text without its closing '\"'");
		const char c = fText[fAt++];
		if (c == '"')
			return true;
		if (c != '\\') {
			token->text += c;
			continue;
		}
		if (fAt >= fText.size())
			return Fail(token->line, "a text without its closing '\"'");
		const char escaped = fText[fAt++];
		switch (escaped) {
			case '"':
			case '\\':
				token->text += escaped;
				break;
			case 'n':
				token->text += '\n';
				break;
			case 't':
				token->text += '\t';
				break;
			case 'x': {
				int value = 0;
				for (int digit = 0; digit < 2; digit++) {
					const char h = fAt < fText.size() ? fText[fAt] : '\0';
					int v;
					if (h >= '0' && h <= '9')
						v = h - '0';
					else if (h >= 'a' && h <= 'f')
						v = h - 'a' + 10;
					else if (h >= 'A' && h <= 'F')
						v = h - 'A' + 10;
					else
						return Fail(token->line, "\\x takes two hexadecimal digits");
					// For \x41 this gives 4, then 4 * 16 + 1 = 65, the letter A.
					value = value * 16 + v;
					fAt++;
				}
				// Names are passed on as C strings and string resources end at their NUL, so a
				// zero byte inside would cut them short.
				if (value == 0)
					return Fail(token->line, "a text cannot hold a NUL");
				token->text += char(value);
				break;
			}
			default:
				return Fail(token->line, std::string("unknown escape \\") + escaped);
		}
	}
}

// Yields the value with its sign but checks no field's range; ExpectNumber(), ReadVersion() and
// ReadMessage() do that.
bool Parser::ReadNumber(Token* token)
{
	token->kind = Token::kNumber;
	const bool negative = fText[fAt] == '-';
	if (negative)
		fAt++;
	int base = 10;
	// compare() accepts a position at the very end of the text, so a lone '-' there is harmless
	// here and fails below for want of digits, as "0x" alone does.
	if (fText.compare(fAt, 2, "0x") == 0 || fText.compare(fAt, 2, "0X") == 0) {
		base = 16;
		fAt += 2;
	}
	uint64 value = 0;
	int digits = 0;
	while (fAt < fText.size()) {
		const char c = fText[fAt];
		int v;
		if (c >= '0' && c <= '9')
			v = c - '0';
		else if (base == 16 && c >= 'a' && c <= 'f')
			v = c - 'a' + 10;
		else if (base == 16 && c >= 'A' && c <= 'F')
			v = c - 'A' + 10;
		else
			break;
		// Tested before the multiplication: a value of at most 2^40 times 16 plus 15 stays far
		// below the limit of uint64 and int64. The bound is well above the 32-bit ranges that
		// callers accept.
		if (value > (uint64(1) << 40))
			return Fail(fLine, "a number too large");
		value = value * uint64(base) + uint64(v);
		digits++;
		fAt++;
	}
	if (digits == 0)
		return Fail(fLine, "a number expected");
	// A number must end at a blank, a line end, a comment or the end of the text, so "12ab" is an
	// error and not a number followed by a word.
	if (fAt < fText.size()) {
		const char c = fText[fAt];
		if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '#')
			return Fail(fLine, std::string("unexpected '") + c + "' in a number");
	}
	token->number = negative ? -int64(value) : int64(value);
	return true;
}

bool Parser::Expect(Token::Kind kind, const char* what, Token* token)
{
	if (!Next(token))
		return false;
	if (token->kind != kind)
		return Fail(token->line, std::string(what) + " expected");
	return true;
}

// Both bounds are inclusive, and value is written only on success.
bool Parser::ExpectNumber(const char* what, int64 min, int64 max, int64* value)
{
	Token token;
	if (!Expect(Token::kNumber, what, &token))
		return false;
	if (token.number < min || token.number > max) {
		return Fail(token.line, std::string(what) + " from " + std::to_string(min) + " to "
			+ std::to_string(max) + " expected");
	}
	*value = token.number;
	return true;
}

// Reads one whole resource and adds it only once its value is complete. The order of the calls in
// the condition is the order of the fields in the text.
bool Parser::ReadResource()
{
	Token type;
	Token name;
	Token kind;
	int64 id;
	if (!Expect(Token::kTypeCode, "a type code", &type)
		|| !ExpectNumber("an id", std::numeric_limits<int32>::min(),
			std::numeric_limits<int32>::max(), &id)
		|| !Expect(Token::kText, "a name in double quotes", &name)
		|| !Expect(Token::kWord, "a kind", &kind)) {
		return false;
	}

	std::vector<uint8> data;
	if (kind.text == "string") {
		Token value;
		if (!Expect(Token::kText, "a text", &value))
			return false;
		data.assign(value.text.begin(), value.text.end());
		// The NUL is part of the resource's size: "abc" makes 4 bytes, and an empty text makes 1.
		data.push_back(0);
	} else if (kind.text == "int32" || kind.text == "uint32") {
		const bool isSigned = kind.text == "int32";
		int64 value;
		if (!ExpectNumber("a number",
				isSigned ? std::numeric_limits<int32>::min() : 0,
				isSigned ? std::numeric_limits<int32>::max() : std::numeric_limits<uint32>::max(),
				&value)) {
			return false;
		}
		// The conversion keeps the two's complement bits, so int32 -2 is stored as FE FF FF FF.
		PutLittle32(&data, uint32(value));
	} else if (kind.text == "version") {
		if (!ReadVersion(&data))
			return false;
	} else if (kind.text == "message") {
		if (!ReadMessage(&data))
			return false;
	} else if (kind.text == "pixels") {
		if (!ReadPixels(&data))
			return false;
	} else {
		return Fail(kind.line, "unknown kind \"" + kind.text + "\"");
	}

	const status_t status = fWriter->AddResource(uint32(type.number), int32(id),
		name.text.c_str(), data.data(), data.size());
	if (status == B_NAME_IN_USE) {
		// Set before failing, so that Parse() returns the writer's status instead of B_BAD_DATA.
		// The line reported is that of the type code, where the resource begins.
		fStatus = status;
		return Fail(type.line, TypeCodeText(uint32(type.number)) + " " + std::to_string(id)
			+ " given twice");
	}
	if (status != B_OK) {
		fStatus = status;
		return Fail(type.line, std::string("the resource was refused: ") + strerror(status));
	}
	return true;
}

// Appends one record per turn, each with five numbers and two texts, until something other than a
// number follows.
bool Parser::ReadVersion(std::vector<uint8>* data)
{
	static const char* const kVarieties[]
		= {"development", "alpha", "beta", "gamma", "golden_master", "final"};
	do {
		int64 numbers[5];
		const char* const what[] = {"a major version", "a middle version", "a minor version",
			"a variety", "an internal version"};
		for (int i = 0; i < 5; i++) {
			Token token;
			if (!Next(&token))
				return false;
			// Only the fourth field, the variety, may be a word. Its place in kVarieties is the
			// stored number: "development" gives 0, "beta" 2 and "final" 5. A number is accepted
			// here as well and is not limited to those six.
			if (i == 3 && token.kind == Token::kWord) {
				numbers[i] = -1;
				for (int v = 0; v < 6; v++) {
					if (token.text == kVarieties[v])
						numbers[i] = v;
				}
				if (numbers[i] < 0)
					return Fail(token.line, "unknown variety \"" + token.text + "\"");
				continue;
			}
			if (token.kind != Token::kNumber || token.number < 0
				|| token.number > std::numeric_limits<uint32>::max()) {
				return Fail(token.line, std::string(what[i]) + " from 0 to 4294967295 expected");
			}
			numbers[i] = token.number;
		}
		Token shortInfo;
		Token longInfo;
		if (!Expect(Token::kText, "a short description", &shortInfo)
			|| !Expect(Token::kText, "a long description", &longInfo)) {
			return false;
		}
		// A length equal to the field size is refused too, so that at least one zero byte follows
		// the text: 63 bytes fit, 64 do not.
		if (shortInfo.text.size() >= kShortInfoSize)
			return Fail(shortInfo.line, "a short description has at most 63 bytes");
		if (longInfo.text.size() >= kLongInfoSize)
			return Fail(longInfo.line, "a long description has at most 255 bytes");
		for (int64 number : numbers)
			PutLittle32(data, uint32(number));
		PutField(data, shortInfo.text, kShortInfoSize);
		PutField(data, longInfo.text, kLongInfoSize);

		// Peeks, because the token may belong to the next resource. A resource starts with a type
		// code and a further record with a number, so the kind alone decides.
		Token next;
		if (!Peek(&next))
			return false;
		if (next.kind != Token::kNumber)
			return true;
	} while (true);
}

bool Parser::ReadMessage(std::vector<uint8>* data)
{
	Token what;
	if (!Next(&what))
		return false;
	// A type code and a number both leave their value in number, so the range check below serves
	// either.
	if (what.kind != Token::kNumber && what.kind != Token::kTypeCode)
		return Fail(what.line, "a what code expected");
	if (what.number < 0 || what.number > std::numeric_limits<uint32>::max())
		return Fail(what.line, "a what code from 0 to 4294967295 expected");
	const BMessage message(uint32(what.number));
	data->resize(size_t(message.FlattenedSize()));
	if (message.Flatten(reinterpret_cast<char*>(data->data()), ssize_t(data->size())) != B_OK)
		return Fail(what.line, "the message could not be flattened");
	return true;
}

bool Parser::ReadPixels(std::vector<uint8>* data)
{
	int64 width;
	int64 height;
	Token file;
	if (!ExpectNumber("a width", 1, 1024, &width) || !ExpectNumber("a height", 1, 1024, &height)
		|| !Expect(Token::kText, "a file name in double quotes", &file)) {
		return false;
	}
	// A name starting with '/' is used as it is; another is joined to the description's folder, so
	// the result does not depend on where the tool was started.
	const std::string path = !file.text.empty() && file.text[0] == '/' ? file.text
		: fFolder + "/" + file.text;
	std::ifstream in(path, std::ios::binary);
	if (!in.is_open())
		return Fail(file.line, "cannot read \"" + path + "\"");
	std::stringstream text;
	text << in.rdbuf();
	// Recorded once the file has been opened, before its content is parsed, so a drawing with
	// errors is listed as well.
	fInputs->push_back(path);
	std::string error;
	// The drawing's own message, with its file and line, is nested behind the description's, so
	// the user sees both places.
	if (parse_pixels_text(text.str(), path, int32(width), int32(height), data, &error) != B_OK)
		return Fail(file.line, error);
	return true;
}

}  // namespace

status_t parse_resource_description(const std::string& text, const std::string& sourceName,
	const std::string& folder, ResourceArchiveWriter* writer, std::vector<std::string>* inputs,
	std::string* error)
{
	// Running out of memory anywhere in the parser ends up here and becomes a status, with a
	// message that has no line number.
	try {
		Parser parser(text, sourceName, folder, writer, inputs);
		return parser.Parse(error);
	} catch (const std::bad_alloc&) {
		*error = sourceName + ": out of memory";
		return B_NO_MEMORY;
	}
}

}  // namespace BPrivate
