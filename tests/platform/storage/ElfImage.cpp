/*
 * Builds an ELF image by appending its parts to a string and noting the offset where each one
 * lands. The section table is filled from those offsets, and the header, which needs the table's
 * offset, is written last over zero bytes set aside at the front. One template serves both
 * classes, since their structures share field names and differ in layout.
 */
#include "ElfImage.h"

#include <cstddef>

namespace {

template<typename Header, typename SectionHeader>
std::string Make(unsigned char elfClass, const std::vector<ElfSection>& sections)
{
	// Offset 0 holds an empty name for the null section. With sections ".a" and ".bc" the names
	// start at 1 and 4, and ".shstrtab" at 8.
	std::string names(1, '\0');
	std::vector<size_t> nameOffsets;
	for (const ElfSection& section : sections) {
		nameOffsets.push_back(names.size());
		names += section.name + '\0';
	}
	const size_t namesNameOffset = names.size();
	names += std::string(".shstrtab") + '\0';

	std::string bytes(sizeof(Header), '\0');
	std::vector<size_t> contentOffsets;
	for (const ElfSection& section : sections) {
		contentOffsets.push_back(bytes.size());
		bytes += section.content;
	}
	const size_t namesOffset = bytes.size();
	bytes += names;
	// Elf64_Shdr has 8-byte fields, so the table starts on a multiple of 8: 77 bytes are padded to
	// 80.
	while (bytes.size() % 8 != 0)
		bytes += '\0';
	const size_t tableOffset = bytes.size();

	std::vector<SectionHeader> table(sections.size() + 2);
	memset(table.data(), 0, table.size() * sizeof(SectionHeader));
	for (size_t i = 0; i < sections.size(); i++) {
		SectionHeader& entry = table[i + 1];
		entry.sh_name = decltype(entry.sh_name)(nameOffsets[i]);
		entry.sh_type = sections[i].type;
		entry.sh_offset = contentOffsets[i];
		entry.sh_size = sections[i].content.size();
		entry.sh_addralign = 1;
	}
	SectionHeader& namesEntry = table.back();
	namesEntry.sh_name = decltype(namesEntry.sh_name)(namesNameOffset);
	namesEntry.sh_type = SHT_STRTAB;
	namesEntry.sh_offset = namesOffset;
	namesEntry.sh_size = names.size();
	namesEntry.sh_addralign = 1;
	bytes.append(reinterpret_cast<const char*>(table.data()), table.size() * sizeof(SectionHeader));

	Header header;
	memset(&header, 0, sizeof(header));
	memcpy(header.e_ident, ELFMAG, SELFMAG);
	header.e_ident[EI_CLASS] = elfClass;
	header.e_ident[EI_DATA] = ELFDATA2LSB;
	header.e_ident[EI_VERSION] = EV_CURRENT;
	header.e_type = ET_EXEC;
	header.e_machine = elfClass == ELFCLASS64 ? EM_X86_64 : EM_386;
	header.e_version = EV_CURRENT;
	header.e_ehsize = sizeof(Header);
	header.e_shoff = tableOffset;
	header.e_shentsize = sizeof(SectionHeader);
	header.e_shnum = decltype(header.e_shnum)(table.size());
	// Two sections give four table entries, so the names' index is 3.
	header.e_shstrndx = decltype(header.e_shstrndx)(table.size() - 1);
	memcpy(bytes.data(), &header, sizeof(header));
	return bytes;
}

}  // namespace

std::string MakeElf(unsigned char elfClass, const std::vector<ElfSection>& sections)
{
	return elfClass == ELFCLASS64 ? Make<Elf64_Ehdr, Elf64_Shdr>(elfClass, sections)
		: Make<Elf32_Ehdr, Elf32_Shdr>(elfClass, sections);
}

size_t SectionHeaderAt64(const std::string& bytes, size_t index)
{
	// Index 0 is the null section; the first section passed to MakeElf is index 1.
	return size_t(Peek<Elf64_Off>(bytes, offsetof(Elf64_Ehdr, e_shoff)))
		+ index * sizeof(Elf64_Shdr);
}
