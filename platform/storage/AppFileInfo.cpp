/*
 * Answers questions about an executable by looking up a resource and checking its shape before
 * handing anything out. The getters share one path: reject bad arguments, fetch the bytes through
 * Load(), turn down a wrong size or text, then copy into the caller's memory. Their shared state
 * is one BResources, which SetTo() fills and whose status Load() asks for before it searches.
 */
#include <AppFileInfo.h>

#include <Message.h>

#include "LittleEndian.h"

#include <cstring>

namespace {

constexpr size_t kVersionRecordSize = 5 * 4 + 64 + 256;
// Holds only while the struct has no padding, so the sizes of its text fields also serve as
// lengths and offsets in the stored record.
static_assert(sizeof(version_info) == kVersionRecordSize);
static_assert(kAppInfoSignatureLength == B_MIME_TYPE_LENGTH);

// The resource must hold a text that ends with its NUL and fits length bytes with it.
bool IsText(const char* bytes, size_t size, size_t length)
{
	// The first NUL must be the last byte: "ab" with its NUL and size 3 passes, a NUL in the
	// middle fails. Size 0 is ruled out first, as size - 1 would wrap.
	return size > 0 && size <= length && memchr(bytes, '\0', size) == bytes + size - 1;
}

}  // namespace

BAppFileInfo::BAppFileInfo(BFile* file)
{
	SetTo(file);
}

status_t BAppFileInfo::SetTo(BFile* file)
{
	return fResources.SetTo(file);
}

const void* BAppFileInfo::Load(type_code type, const char* name, size_t* size,
	status_t* status) const
{
	*status = fResources.InitCheck();
	// On this path size stays unset, so callers must test the returned pointer before they use
	// size.
	if (*status != B_OK)
		return nullptr;
	const void* data = fResources.LoadResource(type, name, size);
	if (data == nullptr)
		*status = B_ENTRY_NOT_FOUND;
	return data;
}

status_t BAppFileInfo::GetMimeString(const char* name, char* buffer) const
{
	if (buffer == nullptr)
		return B_BAD_VALUE;
	size_t size;
	status_t status;
	const char* text = static_cast<const char*>(Load(B_MIME_STRING_TYPE, name, &size, &status));
	if (text == nullptr)
		return status;
	if (!IsText(text, size, B_MIME_TYPE_LENGTH))
		return B_BAD_DATA;
	memcpy(buffer, text, size);
	return B_OK;
}

status_t BAppFileInfo::GetSignature(char* signature) const
{
	return GetMimeString("BEOS:APP_SIG", signature);
}

status_t BAppFileInfo::GetType(char* type) const
{
	return GetMimeString("BEOS:TYPE", type);
}

status_t BAppFileInfo::GetAppFlags(uint32* flags) const
{
	if (flags == nullptr)
		return B_BAD_VALUE;
	size_t size;
	status_t status;
	const void* data = Load('APPF', "BEOS:APP_FLAGS", &size, &status);
	if (data == nullptr)
		return status;
	if (size != 4)
		return B_BAD_DATA;
	*flags = BPrivate::read_le32(static_cast<const uint8*>(data));
	return B_OK;
}

status_t BAppFileInfo::GetSupportedTypes(BMessage* types) const
{
	if (types == nullptr)
		return B_BAD_VALUE;
	size_t size;
	status_t status;
	const void* data = Load(B_MESSAGE_TYPE, "BEOS:FILE_TYPES", &size, &status);
	if (data == nullptr)
		return status;
	// Unflattened into a local first, so damaged data leaves the caller's message as it was.
	BMessage stored;
	if (stored.Unflatten(static_cast<const char*>(data), ssize_t(size)) != B_OK)
		return B_BAD_DATA;
	*types = stored;
	return B_OK;
}

status_t BAppFileInfo::GetIcon(uint8* bits, icon_size which) const
{
	if (bits == nullptr)
		return B_BAD_VALUE;
	const char* name;
	type_code type;
	switch (which) {
		case B_LARGE_ICON:
			type = 'ICON';
			name = "BEOS:L:STD_ICON";
			break;
		case B_MINI_ICON:
			type = 'MICN';
			name = "BEOS:M:STD_ICON";
			break;
		default:
			return B_BAD_VALUE;
	}
	size_t size;
	status_t status;
	const void* data = Load(type, name, &size, &status);
	if (data == nullptr)
		return status;
	// The enum's value is the icon's side, at one byte a pixel: 1024 bytes for 32, 256 for 16. The
	// copy below relies on this to stay within the caller's buffer.
	if (size != size_t(which) * size_t(which))
		return B_BAD_DATA;
	memcpy(bits, data, size);
	return B_OK;
}

status_t BAppFileInfo::GetVersionInfo(version_info* info, version_kind kind) const
{
	if (info == nullptr)
		return B_BAD_VALUE;
	if (kind != B_APP_VERSION_KIND && kind != B_SYSTEM_VERSION_KIND)
		return B_BAD_VALUE;
	size_t size;
	status_t status;
	const uint8* data = static_cast<const uint8*>(
		Load('APPV', "BEOS:APP_VERSION", &size, &status));
	if (data == nullptr)
		return status;
	// One record holds the application's version only; two hold the system's too.
	if (size != kVersionRecordSize && size != 2 * kVersionRecordSize)
		return B_BAD_DATA;
	const size_t index = kind == B_APP_VERSION_KIND ? 0 : 1;
	// With a single record of 340 bytes, the system kind has index 1 and needs 680, so it is
	// reported missing rather than read past the end.
	if ((index + 1) * kVersionRecordSize > size)
		return B_ENTRY_NOT_FOUND;
	const uint8* record = data + index * kVersionRecordSize;
	const char* shortInfo = reinterpret_cast<const char*>(record + 20);
	const char* longInfo = shortInfo + sizeof(info->short_info);
	// Both texts are checked before the first field is written, so a failure leaves info
	// untouched.
	if (memchr(shortInfo, '\0', sizeof(info->short_info)) == nullptr
		|| memchr(longInfo, '\0', sizeof(info->long_info)) == nullptr) {
		return B_BAD_DATA;
	}
	info->major = BPrivate::read_le32(record);
	info->middle = BPrivate::read_le32(record + 4);
	info->minor = BPrivate::read_le32(record + 8);
	info->variety = BPrivate::read_le32(record + 12);
	info->internal = BPrivate::read_le32(record + 16);
	memcpy(info->short_info, shortInfo, sizeof(info->short_info));
	memcpy(info->long_info, longInfo, sizeof(info->long_info));
	return B_OK;
}
