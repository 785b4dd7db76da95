/*
 * Input events, activation and drops are turned into messages here. A file drop resolves each path
 * through ref_for_path, and both kinds of drop are marked with their screen point as the last
 * step. split_utf8 cuts text into single characters, the unit a key message carries.
 */
#include <InputMessages.h>

#include <AppDefs.h>
#include <MessageDrop.h>
#include <OS.h>

#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

BMessage make_mouse_message(uint32 what, BPoint where, uint32 buttons, uint32 modifiers,
	int32 clicks)
{
	BMessage message(what);
	message.AddInt64("when", system_time());
	message.AddPoint("where", where);
	message.AddInt32("buttons", int32(buttons));
	message.AddInt32("modifiers", int32(modifiers));
	if (what == B_MOUSE_DOWN)
		message.AddInt32("clicks", clicks);
	return message;
}

BMessage make_wheel_message(float deltaX, float deltaY, uint32 modifiers)
{
	BMessage message(B_MOUSE_WHEEL_CHANGED);
	message.AddInt64("when", system_time());
	message.AddFloat("be:wheel_delta_x", deltaX);
	message.AddFloat("be:wheel_delta_y", deltaY);
	message.AddInt32("modifiers", int32(modifiers));
	return message;
}

BMessage make_key_message(uint32 what, const std::string& bytes, int32 key, uint32 modifiers)
{
	BMessage message(what);
	message.AddInt64("when", system_time());
	message.AddString("bytes", bytes.c_str());
	// Adding under one name again and again builds an array: the two bytes of "é" become entries 0
	// and 1 of "byte".
	for (char byte : bytes)
		message.AddInt8("byte", int8(byte));
	message.AddInt32("key", key);
	// The uint8 cast keeps a lone byte above 127 from turning negative. "a" gives 97, and a
	// character of several bytes gives 0.
	message.AddInt32("raw_char", bytes.size() == 1 ? int32(uint8(bytes[0])) : 0);
	message.AddInt32("modifiers", int32(modifiers));
	return message;
}

BMessage make_activation_message(bool active)
{
	BMessage message(B_WINDOW_ACTIVATED);
	message.AddInt64("when", system_time());
	message.AddBool("active", active);
	return message;
}

status_t ref_for_path(const std::string& path, entry_ref* ref)
{
	if (path.empty() || ref == nullptr)
		return B_BAD_VALUE;
	std::string absolute = path;
	if (absolute[0] != '/') {
		char cwd[PATH_MAX];
		if (getcwd(cwd, sizeof(cwd)) == nullptr)
			return B_ERROR;
		absolute = std::string(cwd) + "/" + absolute;
	}
	// Without this "/tmp/a/" would have an empty leaf; now it splits into "/tmp" and "a". A plain
	// "/" is kept, and is refused below for having no leaf.
	while (absolute.size() > 1 && absolute.back() == '/')
		absolute.pop_back();
	const size_t slash = absolute.rfind('/');
	const std::string folder = slash == 0 ? "/" : absolute.substr(0, slash);
	const std::string leaf = absolute.substr(slash + 1);
	if (leaf.empty())
		return B_BAD_VALUE;
	struct stat info;
	if (stat(folder.c_str(), &info) != 0)
		return B_ENTRY_NOT_FOUND;
	entry_ref result(info.st_dev, info.st_ino, leaf.c_str());
	status_t status = result.set_directory_path(folder.c_str());
	if (status != B_OK)
		return status;
	*ref = result;
	return B_OK;
}

status_t make_file_drop(const std::vector<std::string>& paths, BPoint screenPoint,
	BMessage* message)
{
	if (paths.empty() || message == nullptr)
		return B_BAD_VALUE;
	// Built apart from *message, so a path that fails leaves the caller's message as it was.
	BMessage drop(B_SIMPLE_DATA);
	for (const std::string& path : paths) {
		entry_ref ref;
		status_t status = ref_for_path(path, &ref);
		if (status == B_OK)
			status = drop.AddRef("refs", &ref);
		if (status != B_OK)
			return status;
	}
	status_t status = mark_message_dropped(&drop, screenPoint);
	if (status != B_OK)
		return status;
	*message = drop;
	return B_OK;
}

status_t make_text_drop(const std::string& text, BPoint screenPoint, BMessage* message)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	// Made in place: the text may be large, and every copy of the message is one more of it.
	*message = BMessage(B_MIME_DATA);
	status_t status = message->AddData("text/plain", B_MIME_TYPE, text.data(),
		ssize_t(text.size()), false);
	if (status == B_OK)
		status = mark_message_dropped(message, screenPoint);
	// A failure leaves an empty message, not a half-built drop.
	if (status != B_OK)
		*message = BMessage();
	return status;
}

std::vector<std::string> split_utf8(const std::string& text)
{
	std::vector<std::string> characters;
	size_t i = 0;
	while (i < text.size()) {
		const uint8 lead = uint8(text[i]);
		size_t length = 1;
		// The lead byte gives the length: 0xe2 starts three bytes. Stray continuation bytes and
		// values from 0xf8 up count as one.
		if (lead >= 0xf0 && lead < 0xf8)
			length = 4;
		else if (lead >= 0xe0)
			length = lead < 0xf0 ? 3 : 1;
		else if (lead >= 0xc0)
			length = 2;
		bool whole = i + length <= text.size();
		for (size_t k = 1; whole && k < length; k++)
			whole = (uint8(text[i + k]) & 0xc0) == 0x80;
		// Only the lead byte is split off when its sequence is cut short or broken, and scanning
		// resumes right after it: e2 82 41 yields three pieces of one byte each.
		if (!whole)
			length = 1;
		characters.push_back(text.substr(i, length));
		i += length;
	}
	return characters;
}
