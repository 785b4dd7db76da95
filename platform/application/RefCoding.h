// The bytes of an entry_ref inside a message field: device, directory, name and directory path,
// so that a ref read back names the same entry. Internal to the application kit.
#ifndef REF_CODING_H
#define REF_CODING_H

#include <EntryRef.h>

#include <vector>

namespace BPrivate {

// B_OK or B_NO_MEMORY.
status_t encode_ref(const entry_ref& ref, std::vector<uint8>* bytes);
// B_OK, B_BAD_DATA for bytes that encode_ref did not make, or B_NO_MEMORY.
status_t decode_ref(const uint8* bytes, size_t size, entry_ref* ref);

}  // namespace BPrivate

#endif
