// Small ELF files made in memory, for reading sections out of well-formed and damaged ones.
#ifndef ELF_IMAGE_H
#define ELF_IMAGE_H

#include <elf.h>

#include <cstring>
#include <string>
#include <vector>

struct ElfSection {
	std::string name;
	std::string content;
	unsigned type = SHT_PROGBITS;
};

// A little-endian ELF file of the class (ELFCLASS32 or ELFCLASS64): its header, the sections'
// contents, the section names, then the section table (a null section, the sections given, the
// names' section last).
std::string MakeElf(unsigned char elfClass, const std::vector<ElfSection>& sections);

// Overwrites the bytes of a value at offset.
template<typename T>
void Patch(std::string* bytes, size_t offset, T value)
{
	memcpy(bytes->data() + offset, &value, sizeof(T));
}

template<typename T>
T Peek(const std::string& bytes, size_t offset)
{
	T value;
	memcpy(&value, bytes.data() + offset, sizeof(T));
	return value;
}

// Where section index's header starts in a 64-bit file.
size_t SectionHeaderAt64(const std::string& bytes, size_t index);

#endif
