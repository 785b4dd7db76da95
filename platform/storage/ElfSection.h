// Finds a section of an ELF file by its name, reading only the headers and the section names.
// Internal to the storage kit (BResources reads an executable's resources from their section).
#ifndef ELF_SECTION_H
#define ELF_SECTION_H

#include <SupportDefs.h>

class BFile;

namespace BPrivate {

// True when bytes (at least 4 of them) begin like an ELF file.
bool has_elf_magic(const uint8* bytes, size_t size);

// The place of the section called name in the ELF file of fileSize bytes: its offset and size,
// checked to lie inside the file. B_ENTRY_NOT_FOUND when there is no such section;
// B_BAD_TYPE for a file that is not little-endian ELF of 32 or 64 bits; B_BAD_DATA for damaged
// headers (a table or a name past the end of the file, a section with no bytes in the file, two
// sections of that name); a read's failure as it came.
status_t find_elf_section(BFile* file, off_t fileSize, const char* name, off_t* offset,
	uint64* size);

}  // namespace BPrivate

#endif
