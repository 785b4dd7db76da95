// BAppFileInfo: what an application's executable says about itself, read from its resources
// (BResources): the signature, the file type, the launch flags, the version records, the icons
// and the file types it opens. Each is found by its type code and name, as BeOS keeps them:
//   'MIMS' "BEOS:APP_SIG"       signature, a NUL-terminated MIME type
//   'MIMS' "BEOS:TYPE"          the executable's own file type, likewise
//   'APPF' "BEOS:APP_FLAGS"     launch flags (Roster.h), a uint32
//   'APPV' "BEOS:APP_VERSION"   version_info records: the application's, then the system's
//   'ICON' "BEOS:L:STD_ICON"    32 x 32 icon, B_CMAP8 pixels row by row
//   'MICN' "BEOS:M:STD_ICON"    16 x 16 icon, likewise
//   'MSGG' "BEOS:FILE_TYPES"    a flattened BMessage, its "types" strings the types it opens
// Numbers are stored little-endian; a version_info record is its five numbers then its two
// texts, 340 bytes.
//
// Every getter: B_NO_INIT before SetTo(), B_BAD_VALUE for a NULL argument, B_ENTRY_NOT_FOUND when
// the executable lacks the resource, B_BAD_DATA when it holds something of the wrong shape (a
// text without its NUL or too long, a size that does not fit).
#ifndef APP_FILE_INFO_H
#define APP_FILE_INFO_H

#include <Resources.h>
#include <Roster.h>
#include <StorageDefs.h>
#include <SupportDefs.h>

class BFile;
class BMessage;

struct version_info {
	uint32 major;
	uint32 middle;
	uint32 minor;
	uint32 variety;  // info_variety
	uint32 internal;
	char short_info[64];
	char long_info[256];
};

enum info_variety {
	B_DEVELOPMENT_VERSION = 0,
	B_ALPHA_VERSION,
	B_BETA_VERSION,
	B_GAMMA_VERSION,
	B_GOLDEN_MASTER_VERSION,
	B_FINAL_VERSION,
};

enum version_kind {
	B_APP_VERSION_KIND = 0,
	B_SYSTEM_VERSION_KIND = 1,
};

// An icon's width and height in pixels.
enum icon_size {
	B_LARGE_ICON = 32,
	B_MINI_ICON = 16,
};

class BAppFileInfo {
public:
	BAppFileInfo() = default;
	// As SetTo(file).
	explicit BAppFileInfo(BFile* file);
	BAppFileInfo(const BAppFileInfo&) = delete;
	BAppFileInfo& operator=(const BAppFileInfo&) = delete;

	// Reads the file's resources; fails as BResources::SetTo() does.
	status_t SetTo(BFile* file);
	status_t InitCheck() const { return fResources.InitCheck(); }

	// Into a buffer of B_MIME_TYPE_LENGTH bytes.
	status_t GetSignature(char* signature) const;
	status_t GetType(char* type) const;
	status_t GetAppFlags(uint32* flags) const;
	// Replaces what types holds with the stored message.
	status_t GetSupportedTypes(BMessage* types) const;
	// The icon's which x which B_CMAP8 pixels (the interface kit's system_colors()) into bits,
	// row by row, which bytes a row.
	status_t GetIcon(uint8* bits, icon_size which) const;
	status_t GetVersionInfo(version_info* info, version_kind kind) const;

private:
	status_t GetMimeString(const char* name, char* buffer) const;
	const void* Load(type_code type, const char* name, size_t* size, status_t* status) const;

	BResources fResources;
};

#endif
