#include "ElfSection.h"

#include <File.h>

#include <elf.h>

#include <bit>
#include <cstring>
#include <new>
#include <vector>

// The headers are read into <elf.h>'s structures as they are: only files of this machine's own
// byte order are read.
static_assert(std::endian::native == std::endian::little);

namespace BPrivate {

namespace {

// Section names are short; a table of them larger than this is taken for damage.
constexpr uint64 kMaxSectionNamesSize = 1 << 20;

// Reads exactly size bytes at position; a file that ends before them is damaged.
status_t ReadExactly(BFile* file, off_t position, void* buffer, size_t size)
{
	const ssize_t read = file->ReadAt(position, buffer, size);
	if (read < 0)
		return status_t(read);
	return size_t(read) == size ? B_OK : B_BAD_DATA;
}

// True when size bytes at offset lie inside a file of fileSize bytes.
bool Inside(uint64 offset, uint64 size, uint64 fileSize)
{
	return offset <= fileSize && size <= fileSize - offset;
}

template<typename Header, typename SectionHeader>
status_t FindSection(BFile* file, uint64 fileSize, const char* name, off_t* offset, uint64* size)
{
	Header header;
	if (status_t status = ReadExactly(file, 0, &header, sizeof(header)); status != B_OK)
		return status;
	if (header.e_shoff == 0)
		return B_ENTRY_NOT_FOUND;
	if (header.e_shentsize != sizeof(SectionHeader))
		return B_BAD_DATA;
	if (!Inside(header.e_shoff, sizeof(SectionHeader), fileSize))
		return B_BAD_DATA;

	auto readSection = [&](uint64 index, SectionHeader* section) {
		return ReadExactly(file, off_t(header.e_shoff + index * sizeof(SectionHeader)), section,
			sizeof(SectionHeader));
	};
	// With very many sections the real count and the names' index are in the first section.
	SectionHeader first;
	if (status_t status = readSection(0, &first); status != B_OK)
		return status;
	const uint64 count = header.e_shnum != 0 ? header.e_shnum : uint64(first.sh_size);
	const uint64 namesIndex = header.e_shstrndx != SHN_XINDEX ? header.e_shstrndx
		: uint64(first.sh_link);
	if (count > (fileSize - header.e_shoff) / sizeof(SectionHeader) || namesIndex >= count)
		return B_BAD_DATA;

	SectionHeader namesSection;
	if (status_t status = readSection(namesIndex, &namesSection); status != B_OK)
		return status;
	if (namesSection.sh_type != SHT_STRTAB || namesSection.sh_size > kMaxSectionNamesSize
		|| !Inside(namesSection.sh_offset, namesSection.sh_size, fileSize)) {
		return B_BAD_DATA;
	}
	std::vector<char> names;
	try {
		names.resize(size_t(namesSection.sh_size));
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	if (status_t status = ReadExactly(file, off_t(namesSection.sh_offset), names.data(),
			names.size());
		status != B_OK) {
		return status;
	}

	const size_t nameSize = strlen(name) + 1;
	bool found = false;
	for (uint64 index = 0; index < count; index++) {
		SectionHeader section;
		if (status_t status = readSection(index, &section); status != B_OK)
			return status;
		if (section.sh_name >= names.size() || names.size() - section.sh_name < nameSize
			|| memcmp(names.data() + section.sh_name, name, nameSize) != 0) {
			continue;
		}
		if (found || section.sh_type == SHT_NOBITS
			|| !Inside(section.sh_offset, section.sh_size, fileSize)) {
			return B_BAD_DATA;
		}
		found = true;
		*offset = off_t(section.sh_offset);
		*size = section.sh_size;
	}
	return found ? B_OK : B_ENTRY_NOT_FOUND;
}

}  // namespace

bool has_elf_magic(const uint8* bytes, size_t size)
{
	return size >= SELFMAG && memcmp(bytes, ELFMAG, SELFMAG) == 0;
}

status_t find_elf_section(BFile* file, off_t fileSize, const char* name, off_t* offset,
	uint64* size)
{
	unsigned char ident[EI_NIDENT];
	if (fileSize < SELFMAG)
		return B_BAD_TYPE;
	const size_t identSize = fileSize < off_t(sizeof(ident)) ? size_t(fileSize) : sizeof(ident);
	if (status_t status = ReadExactly(file, 0, ident, identSize); status != B_OK)
		return status;
	if (!has_elf_magic(ident, identSize))
		return B_BAD_TYPE;
	// An ELF file too short to say what it is, is a damaged one.
	if (identSize < sizeof(ident))
		return B_BAD_DATA;
	if (ident[EI_DATA] != ELFDATA2LSB || ident[EI_VERSION] != EV_CURRENT)
		return B_BAD_TYPE;
	switch (ident[EI_CLASS]) {
		case ELFCLASS64:
			return FindSection<Elf64_Ehdr, Elf64_Shdr>(file, uint64(fileSize), name, offset, size);
		case ELFCLASS32:
			return FindSection<Elf32_Ehdr, Elf32_Shdr>(file, uint64(fileSize), name, offset, size);
		default:
			return B_BAD_TYPE;
	}
}

}  // namespace BPrivate
