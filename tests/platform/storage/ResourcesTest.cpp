// BResources on resource files and ELF executables, well-formed and damaged.
#include <File.h>
#include <Resources.h>
#include <TypeConstants.h>

#include "ElfImage.h"
#include "ResourceArchive.h"
#include "ResourceArchiveWriter.h"
#include "TempFolder.h"

#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

using BPrivate::ResourceArchiveWriter;

// Tests compute positions from the reader's own sizes, so only the field offsets below are fixed
// here.
constexpr size_t kHeader = BPrivate::kResourceArchiveHeaderSize;
constexpr size_t kEntry = BPrivate::kResourceIndexEntrySize;
// Fields of an index entry, from its start.
constexpr size_t kNameOffset = 8;
// Counted without a NUL: a length of 3 covers three bytes of the name.
constexpr size_t kNameLength = 12;
constexpr size_t kDataOffset = 16;
constexpr size_t kDataSize = 20;

// One resource as the tests expect it back. The data is a std::string so that it can hold NULs; a
// text's closing NUL has to be part of it.
struct Stored {
	type_code type;
	int32 id;
	std::string name;
	std::string data;
};

// Two share a name, one has no name, one has no data.
const std::vector<Stored> kStored = {
	{B_MIME_STRING_TYPE, 1, "BEOS:APP_SIG", std::string("application/x-test", 19)},
	{'APPF', 1, "BEOS:APP_FLAGS", std::string("\x01\x00\x00\x00", 4)},
	{B_RAW_TYPE, 7, "", "xyz"},
	{B_RAW_TYPE, -8, "empty", ""},
	{B_MIME_STRING_TYPE, 2, "BEOS:APP_SIG", std::string("application/x-second", 21)},
};

// Builds a well-formed archive in memory, which the damage tests then patch.
std::string Archive(const std::vector<Stored>& stored = kStored)
{
	ResourceArchiveWriter writer;
	// The order matters: entry i of the index is taken to be stored[i], both by the patches and by
	// the look-ups by place.
	for (const Stored& resource : stored) {
		// An expectation, not an assertion, since gtest's ASSERT macros cannot be used in a
		// function that returns a value.
		EXPECT_EQ(writer.AddResource(resource.type, resource.id, resource.name.c_str(),
			resource.data.data(), resource.data.size()), B_OK);
	}
	std::vector<uint8> bytes;
	EXPECT_EQ(writer.Flatten(&bytes), B_OK);
	return std::string(bytes.begin(), bytes.end());
}

// Overwrites four bytes in place, lowest first. The string does not grow, so offset + 3 must lie
// inside it.
void PatchLe32(std::string* bytes, size_t offset, uint32 value)
{
	for (int i = 0; i < 4; i++)
		(*bytes)[offset + i] = char(value >> (8 * i));
}

// Where a field of index entry index is.
size_t EntryField(size_t index, size_t field)
{
	// Entries follow the header without gaps: field 16 of entry 2 is at kHeader + 2 * kEntry + 16.
	return kHeader + index * kEntry + field;
}

// Where a field of a 64-bit file's section header is.
size_t SectionField(const std::string& bytes, size_t index, size_t field)
{
	return SectionHeaderAt64(bytes, index) + field;
}

// The reverse of PatchLe32, with the same need for four bytes at offset.
uint32 PeekLe32(const std::string& bytes, size_t offset)
{
	uint32 value = 0;
	// The step through uint8 keeps a signed char from spreading its sign: 0xff would otherwise
	// become 0xffffffff and set the higher bytes too.
	for (int i = 0; i < 4; i++)
		value |= uint32(uint8(bytes[offset + i])) << (8 * i);
	return value;
}

class ResourcesTest : public TempFolder {
protected:
	// Sets resources to the bytes, written to a file of their own.
	status_t Read(const std::string& bytes, BResources* resources)
	{
		// The file object ends with this call, so whatever the tests read from resources
		// afterwards must be held by BResources itself.
		BFile file(MakeFile("resources", bytes).c_str(), B_READ_ONLY);
		EXPECT_EQ(file.InitCheck(), B_OK);
		return resources->SetTo(&file);
	}

	// Every stored resource reads back exactly, by id, by name (the first of a name) and by
	// place, and nothing else is there.
	void ExpectStored(const BResources& resources, const std::vector<Stored>& stored)
	{
		// Stops the comparison when the count is off, since the loop would ask for places that do
		// not exist. It leaves this helper only, not the calling test.
		ASSERT_EQ(resources.CountResources(), int32(stored.size()));
		for (size_t i = 0; i < stored.size(); i++) {
			const Stored& expected = stored[i];
			SCOPED_TRACE("resource " + std::to_string(i));
			// A value no resource has, so a size the call failed to write shows up, above all for
			// the empty resource, whose size is 0.
			size_t size = 12345;
			const void* data = resources.LoadResource(expected.type, expected.id, &size);
			// Holds for the empty resource as well: null is kept for "not found".
			ASSERT_NE(data, nullptr);
			EXPECT_EQ(std::string(static_cast<const char*>(data), size), expected.data);
			EXPECT_TRUE(resources.HasResource(expected.type, expected.id));

			type_code type = 0;
			int32 id = 0;
			const char* name = nullptr;
			size_t length = 0;
			ASSERT_TRUE(resources.GetResourceInfo(int32(i), &type, &id, &name, &length));
			EXPECT_EQ(type, expected.type);
			EXPECT_EQ(id, expected.id);
			EXPECT_STREQ(name, expected.name.c_str());
			EXPECT_EQ(length, expected.data.size());

			ASSERT_TRUE(resources.GetResourceInfo(expected.type, expected.id, &name, &length));
			EXPECT_STREQ(name, expected.name.c_str());
			EXPECT_EQ(length, expected.data.size());

			// By name, the first of that type and name answers.
			bool first = true;
			// Looks for an earlier resource of the same type and name. In kStored only the last
			// has one, as "BEOS:APP_SIG" is already the name of the first, so its look-ups by name
			// are skipped.
			for (size_t j = 0; j < i; j++)
				first = first && !(stored[j].type == expected.type && stored[j].name == expected.name);
			if (!first)
				continue;
			size = 0;
			// The same pointer as by id, not merely equal bytes.
			EXPECT_EQ(resources.LoadResource(expected.type, expected.name.c_str(), &size), data);
			EXPECT_EQ(size, expected.data.size());
			ASSERT_TRUE(resources.GetResourceInfo(expected.type, expected.name.c_str(), &id,
				&length));
			EXPECT_EQ(id, expected.id);
		}
		// Places run from 0 to the count less one; the first past the end and -1 are both refused.
		EXPECT_FALSE(resources.GetResourceInfo(int32(stored.size()), nullptr, nullptr, nullptr,
			nullptr));
		EXPECT_FALSE(resources.GetResourceInfo(-1, nullptr, nullptr, nullptr, nullptr));
	}
};

TEST_F(ResourcesTest, AResourceFileReadsBackExactly)
{
	BResources resources;
	ASSERT_EQ(Read(Archive(), &resources), B_OK);
	EXPECT_EQ(resources.InitCheck(), B_OK);
	ExpectStored(resources, kStored);
}

TEST_F(ResourcesTest, LookUpsOfWhatIsNotThereFindNothing)
{
	BResources resources;
	ASSERT_EQ(Read(Archive(), &resources), B_OK);
	// A failed look-up must leave the caller's size as it was.
	size_t size = 77;
	EXPECT_EQ(resources.LoadResource(B_MIME_STRING_TYPE, 3, &size), nullptr);
	EXPECT_EQ(size, 77u);
	EXPECT_EQ(resources.LoadResource('APPF', 2, nullptr), nullptr);
	// The name exists, but under another type: both have to match.
	EXPECT_EQ(resources.LoadResource(B_RAW_TYPE, "BEOS:APP_SIG", nullptr), nullptr);
	// A null name is not an empty one. Resource 7 of this type has the name "", and it must not
	// answer here.
	EXPECT_EQ(resources.LoadResource(B_RAW_TYPE, static_cast<const char*>(nullptr), nullptr),
		nullptr);
	EXPECT_FALSE(resources.HasResource(B_STRING_TYPE, 1));
	EXPECT_FALSE(resources.HasResource(B_MIME_STRING_TYPE, "BEOS:TYPE"));
	EXPECT_FALSE(resources.GetResourceInfo(B_RAW_TYPE, 9, nullptr, nullptr));
	EXPECT_FALSE(resources.GetResourceInfo(B_RAW_TYPE, "none", nullptr, nullptr));
	// Any of the answers may be left out.
	EXPECT_TRUE(resources.GetResourceInfo(0, nullptr, nullptr, nullptr, nullptr));
	EXPECT_TRUE(resources.GetResourceInfo(B_RAW_TYPE, "empty", nullptr, nullptr));
}

TEST_F(ResourcesTest, AnUnsetObjectAndItsFailuresHaveStatuses)
{
	BResources resources;
	EXPECT_EQ(resources.InitCheck(), B_NO_INIT);
	EXPECT_EQ(resources.LoadResource(B_RAW_TYPE, 7, nullptr), nullptr);
	// A null file, an unset one, a missing one and one that cannot be read each give a status of
	// their own.
	EXPECT_EQ(resources.SetTo(nullptr), B_BAD_VALUE);

	BFile unset;
	EXPECT_EQ(resources.SetTo(&unset), B_NO_INIT);
	BFile missing(At("missing").c_str(), B_READ_ONLY);
	EXPECT_EQ(resources.SetTo(&missing), B_ENTRY_NOT_FOUND);
	// The contents are a good archive, so only the open mode can be the reason for the refusal.
	BFile writeOnly(MakeFile("write-only", Archive()).c_str(), B_WRITE_ONLY);
	EXPECT_EQ(resources.SetTo(&writeOnly), B_PERMISSION_DENIED);

	// A failure after a success leaves nothing of the old resources.
	ASSERT_EQ(Read(Archive(), &resources), B_OK);
	// Neither an archive nor an ELF file, which is B_BAD_TYPE; contents recognised but broken give
	// B_BAD_DATA.
	EXPECT_EQ(Read("plain text, no resources", &resources), B_BAD_TYPE);
	EXPECT_EQ(resources.InitCheck(), B_BAD_TYPE);
	EXPECT_EQ(resources.CountResources(), 0);
	EXPECT_EQ(resources.LoadResource(B_RAW_TYPE, 7, nullptr), nullptr);

	// Filled again so that Unset has something to drop.
	ASSERT_EQ(Read(Archive(), &resources), B_OK);
	resources.Unset();
	EXPECT_EQ(resources.InitCheck(), B_NO_INIT);
	EXPECT_FALSE(resources.HasResource(B_RAW_TYPE, 7));
}

TEST_F(ResourcesTest, TheDataOutlivesTheFile)
{
	BResources resources;
	{
		// The block ends the BFile before the path is removed, so neither the open file nor its
		// name is left to read from.
		BFile file(MakeFile("resources", Archive()).c_str(), B_READ_ONLY);
		ASSERT_EQ(resources.SetTo(&file), B_OK);
	}
	ASSERT_EQ(unlink(At("resources").c_str()), 0);
	ExpectStored(resources, kStored);
}

TEST_F(ResourcesTest, TheWriterRefusesWhatCannotBeStored)
{
	ResourceArchiveWriter writer;
	ASSERT_EQ(writer.AddResource(B_RAW_TYPE, 1, "one", "a", 1), B_OK);
	// Type and id together identify a resource; another name does not make it a different one.
	EXPECT_EQ(writer.AddResource(B_RAW_TYPE, 1, "other", "b", 1), B_NAME_IN_USE);
	// The three refusals that follow all use id 2. The accepted call after them shows that none of
	// them took it.
	EXPECT_EQ(writer.AddResource(B_RAW_TYPE, 2, nullptr, "b", 1), B_BAD_VALUE);
	EXPECT_EQ(writer.AddResource(B_RAW_TYPE, 2, "null data", nullptr, 1), B_BAD_VALUE);
	EXPECT_EQ(writer.AddResource(B_RAW_TYPE, 2, std::string(256, 'n').c_str(), "b", 1),
		B_BAD_VALUE);
	// 255 characters is the longest name, and null data is fine when the size is 0.
	EXPECT_EQ(writer.AddResource(B_RAW_TYPE, 2, std::string(255, 'n').c_str(), nullptr, 0), B_OK);
	// Ids 1 and 2: refused resources are not counted.
	EXPECT_EQ(writer.CountResources(), 2);
}

TEST_F(ResourcesTest, TheWriterAlignsEachDatum)
{
	const std::string bytes = Archive();
	// Offsets count from the start of the archive, and the resource without data is aligned to 8
	// like the rest.
	for (size_t i = 0; i < kStored.size(); i++)
		EXPECT_EQ(PeekLe32(bytes, kHeader + i * kEntry + kDataOffset) % 8, 0u) << i;
}

TEST_F(ResourcesTest, AnEmptyArchiveHasNoResources)
{
	BResources resources;
	ASSERT_EQ(Read(Archive({}), &resources), B_OK);
	EXPECT_EQ(resources.CountResources(), 0);
	// With nothing stored, the header is the whole archive.
	EXPECT_EQ(Archive({}).size(), kHeader);
}

// Each case damages the good archive; the reader must refuse it (or, for a zero count, find
// nothing) and never read outside what it was given.
TEST_F(ResourcesTest, DamagedArchivesAreRefused)
{
	struct Case {
		const char* name;
		// A plain function pointer, so the lambdas cannot capture anything; each works out its
		// positions from the bytes it is given.
		void (*damage)(std::string* bytes);
		status_t status;
	};
	// In the header, offset 4 is patched for the version, 8 for the count and 12 for the total
	// size. Fewer than four bytes are not recognised at all, B_BAD_TYPE; from the fourth byte on a
	// cut archive is B_BAD_DATA. A zero count is accepted though names and data remain, so
	// unclaimed bytes are no error, while a byte beyond the stated size is. The last case patches
	// offset 4 of an entry, its id: with 1, the fifth resource has the type and id of the first.
	const Case cases[] = {
		{"empty file", [](std::string* b) { b->clear(); }, B_BAD_TYPE},
		{"three bytes", [](std::string* b) { b->resize(3); }, B_BAD_TYPE},
		{"magic only", [](std::string* b) { b->resize(4); }, B_BAD_DATA},
		{"header cut", [](std::string* b) { b->resize(kHeader - 1); }, B_BAD_DATA},
		{"index cut", [](std::string* b) { b->resize(kHeader + kEntry + 5); }, B_BAD_DATA},
		{"last byte cut", [](std::string* b) { b->pop_back(); }, B_BAD_DATA},
		{"a byte too many", [](std::string* b) { b->push_back('\0'); }, B_BAD_DATA},
		{"size says more", [](std::string* b) { PatchLe32(b, 12, uint32(b->size() + 1)); },
			B_BAD_DATA},
		{"size says less, with the rest cut",
			[](std::string* b) {
				b->resize(b->size() - 2);
				// Makes the stated size agree with the shortened file, so that comparison cannot
				// be what refuses it.
				PatchLe32(b, 12, uint32(b->size()));
			},
			B_BAD_DATA},
		{"size zero", [](std::string* b) { PatchLe32(b, 12, 0); }, B_BAD_DATA},
		{"version 0", [](std::string* b) { PatchLe32(b, 4, 0); }, B_UNSUPPORTED},
		{"version 2", [](std::string* b) { PatchLe32(b, 4, 2); }, B_UNSUPPORTED},
		{"zero count", [](std::string* b) { PatchLe32(b, 8, 0); }, B_OK},
		{"count one more than the index holds",
			[](std::string* b) { PatchLe32(b, 8, uint32(kStored.size() + 1)); }, B_BAD_DATA},
		{"count past the end",
			[](std::string* b) { PatchLe32(b, 8, uint32(b->size() / kEntry + 1)); }, B_BAD_DATA},
		{"huge count", [](std::string* b) { PatchLe32(b, 8, 0xffffffff); }, B_BAD_DATA},
		{"count 2^28",
			[](std::string* b) { PatchLe32(b, 8, 1u << 28); }, B_BAD_DATA},
		{"name past the end",
			[](std::string* b) { PatchLe32(b, EntryField(1, kNameOffset), uint32(b->size())); },
			B_BAD_DATA},
		{"name running past the end",
			[](std::string* b) {
				// Starts two bytes before the end and asks for three, so only the last byte lies
				// outside: checking the start alone would miss it.
				PatchLe32(b, EntryField(1, kNameOffset), uint32(b->size() - 2));
				PatchLe32(b, EntryField(1, kNameLength), 3);
			},
			B_BAD_DATA},
		{"name longer than a name may be",
			[](std::string* b) { PatchLe32(b, EntryField(0, kNameLength), 256); }, B_BAD_DATA},
		{"name length 2^32 - 1",
			[](std::string* b) { PatchLe32(b, EntryField(0, kNameLength), 0xffffffff); },
			B_BAD_DATA},
		{"name inside the index",
			[](std::string* b) { PatchLe32(b, EntryField(0, kNameOffset), uint32(kHeader)); },
			B_BAD_DATA},
		{"name inside the header", [](std::string* b) { PatchLe32(b, EntryField(0, kNameOffset), 0); },
			B_BAD_DATA},
		{"data past the end",
			[](std::string* b) { PatchLe32(b, EntryField(2, kDataOffset), uint32(b->size() + 8)); },
			B_BAD_DATA},
		{"data running past the end",
			[](std::string* b) { PatchLe32(b, EntryField(2, kDataSize), 0x1000); }, B_BAD_DATA},
		{"data size 2^32 - 1",
			[](std::string* b) { PatchLe32(b, EntryField(2, kDataSize), 0xffffffff); }, B_BAD_DATA},
		{"data offset 2^32 - 16 that a 32-bit sum would wrap",
			[](std::string* b) {
				// 0xfffffff0 + 0x20 is 0x10 in 32 bits, which looks well inside the archive; the
				// end must be worked out in a wider type or by subtraction.
				PatchLe32(b, EntryField(2, kDataOffset), 0xfffffff0);
				PatchLe32(b, EntryField(2, kDataSize), 0x20);
			},
			B_BAD_DATA},
		{"data inside the index",
			[](std::string* b) { PatchLe32(b, EntryField(1, kDataOffset), uint32(kHeader + 4)); },
			B_BAD_DATA},
		{"data overlapping another's",
			[](std::string* b) {
				// The second resource's 4 bytes now begin at the third of the first's 19.
				PatchLe32(b, EntryField(1, kDataOffset), PeekLe32(*b, EntryField(0, kDataOffset)) + 2);
			},
			B_BAD_DATA},
		{"data the same as another's",
			[](std::string* b) {
				// Offset and size both match the first's, so even an exact share of the same bytes
				// is refused.
				PatchLe32(b, EntryField(4, kDataOffset), PeekLe32(*b, EntryField(0, kDataOffset)));
				PatchLe32(b, EntryField(4, kDataSize), PeekLe32(*b, EntryField(0, kDataSize)));
			},
			B_BAD_DATA},
		{"data overlapping a name",
			[](std::string* b) {
				// Names and data are checked against each other, not only among their own kind.
				PatchLe32(b, EntryField(2, kDataOffset), PeekLe32(*b, EntryField(0, kNameOffset)));
			},
			B_BAD_DATA},
		{"names overlapping",
			[](std::string* b) {
				// "BEOS:APP_FLAGS" would now start at the second character of "BEOS:APP_SIG".
				PatchLe32(b, EntryField(1, kNameOffset), PeekLe32(*b, EntryField(0, kNameOffset)) + 1);
			},
			B_BAD_DATA},
		{"a NUL in a name",
			[](std::string* b) { (*b)[PeekLe32(*b, EntryField(1, kNameOffset)) + 3] = '\0'; },
			B_BAD_DATA},
		{"a type code and id twice",
			[](std::string* b) { PatchLe32(b, EntryField(4, 4), 1); }, B_BAD_DATA},
	};
	for (const Case& c : cases) {
		// A fresh archive for each case, so damage does not add up.
		std::string bytes = Archive();
		c.damage(&bytes);
		BResources resources;
		EXPECT_EQ(Read(bytes, &resources), c.status) << c.name;
		// The object keeps the status that SetTo returned.
		EXPECT_EQ(resources.InitCheck(), c.status) << c.name;
		EXPECT_EQ(resources.CountResources(), 0) << c.name;
		// The undamaged archive has this resource, so a find here would mean that part of a
		// refused one was kept.
		EXPECT_EQ(resources.LoadResource(B_RAW_TYPE, 7, nullptr), nullptr) << c.name;
	}
}

// Empty names and data take no room, so they may sit anywhere after the index, even inside
// another's bytes.
TEST_F(ResourcesTest, EmptyPartsOverlapNothing)
{
	std::string bytes = Archive();
	// Entry 3 is the resource named "empty", the one without data.
	const size_t empty = kHeader + 3 * kEntry;
	// One byte into the first resource's data.
	PatchLe32(&bytes, empty + kDataOffset, PeekLe32(bytes, kHeader + kDataOffset) + 1);
	// Entry 2 has no name; its offset now points at the third character of the second resource's
	// name.
	PatchLe32(&bytes, kHeader + 2 * kEntry + kNameOffset,
		PeekLe32(bytes, kHeader + 1 * kEntry + kNameOffset) + 2);
	BResources resources;
	ASSERT_EQ(Read(bytes, &resources), B_OK);
	ExpectStored(resources, kStored);
}

// Every byte of the header and the index, set to each of a few values in turn: whatever the
// reader accepts lies inside the archive (the sanitizers watch every read).
TEST_F(ResourcesTest, NoDamageToTheIndexMakesTheReaderStray)
{
	const std::string good = Archive();
	// Names and data lie behind this point and are left alone.
	const size_t indexEnd = kHeader + kStored.size() * kEntry;
	// Counts the changes the reader let through, so that the test cannot pass with the range
	// checks below never run.
	int accepted = 0;
	for (size_t at = 0; at < indexEnd; at++) {
		for (uint8 value : {uint8(0x00), uint8(0x01), uint8(0x7f), uint8(0x80), uint8(0xff)}) {
			std::string bytes = good;
			// The value is added and wraps at 256: 0x00 changes nothing, 0xff takes one off and
			// 0x80 flips the top bit.
			bytes[at] = char(bytes[at] + value);
			std::vector<BPrivate::ResourceItem> items;
			// Called directly, as BResources gives out pointers and not the offsets to be checked.
			const status_t status = BPrivate::parse_resource_archive(
				reinterpret_cast<const uint8*>(bytes.data()), bytes.size(), &items);
			if (status != B_OK) {
				// A refused archive must not leave the items parsed before the fault.
				EXPECT_TRUE(items.empty());
				continue;
			}
			accepted++;
			for (const BPrivate::ResourceItem& item : items) {
				// Has to come before the check of the size, whose subtraction would wrap if the
				// offset were past the end.
				ASSERT_LE(item.offset, bytes.size()) << "byte " << at;
				ASSERT_LE(item.size, bytes.size() - item.offset) << "byte " << at;
				// The index's end follows from the count the reader found, as the damage may have
				// changed the count itself.
				ASSERT_GE(item.offset, kHeader + items.size() * kEntry) << "byte " << at;
			}
		}
	}
	// Changes to a type code or an id, and adding 0, keep the archive good.
	EXPECT_GT(accepted, 0);
}

// ELF executables keep their resources in a section ".frameloom.rsrc".
class ElfResourcesTest : public ResourcesTest {
protected:
	// An executable with the archive between two other sections. ELF reserves section 0, so .text
	// is 1, the resources are 2 and .comment is 3; the damage cases rely on these numbers. They
	// also patch 64-bit structures, which is why that class is the default.
	std::string Elf(unsigned char elfClass = ELFCLASS64)
	{
		return MakeElf(elfClass, {{".text", "\xc3"}, {".frameloom.rsrc", Archive()},
			{".comment", "GCC"}});
	}

	// The index of the resources' section in Elf().
	static constexpr size_t kSection = 2;
};

TEST_F(ElfResourcesTest, ExecutablesOfBothClassesCarryTheirResources)
{
	// The archive inside is the same for both; only the ELF structures around it differ in width.
	for (unsigned char elfClass : {ELFCLASS64, ELFCLASS32}) {
		BResources resources;
		ASSERT_EQ(Read(Elf(elfClass), &resources), B_OK) << int(elfClass);
		ExpectStored(resources, kStored);
	}
}

TEST_F(ElfResourcesTest, AnExecutableWithoutResourcesHasNone)
{
	BResources resources;
	// Having no such section is not an error: the status is B_OK with nothing in it, unlike a file
	// that is not ELF.
	EXPECT_EQ(Read(MakeElf(ELFCLASS64, {{".text", "\xc3"}}), &resources), B_OK);
	EXPECT_EQ(resources.CountResources(), 0);

	std::string noSections = Elf();
	// An offset of 0 is ELF's way of saying that there is no section header table.
	Patch<Elf64_Off>(&noSections, offsetof(Elf64_Ehdr, e_shoff), 0);
	EXPECT_EQ(Read(noSections, &resources), B_OK);
	EXPECT_EQ(resources.CountResources(), 0);

	// A section whose name lies outside the names is not the resources'.
	std::string badName = Elf();
	// Only this section is passed over; an unusable name does not make the whole file damaged.
	Patch<Elf64_Word>(&badName, SectionHeaderAt64(badName, kSection) + offsetof(Elf64_Shdr, sh_name),
		0x7fffffff);
	EXPECT_EQ(Read(badName, &resources), B_OK);
	EXPECT_EQ(resources.CountResources(), 0);
}

TEST_F(ElfResourcesTest, ManySectionsCountedInTheFirstAreFollowed)
{
	std::string bytes = Elf();
	// Read before the patches below overwrite them.
	const Elf64_Half count = Peek<Elf64_Half>(bytes, offsetof(Elf64_Ehdr, e_shnum));
	const Elf64_Half names = Peek<Elf64_Half>(bytes, offsetof(Elf64_Ehdr, e_shstrndx));
	// ELF's form for counts too large for this field: 0 here sends the reader to sh_size of
	// section 0, and SHN_XINDEX to its sh_link for the names' section. The file has few sections,
	// but the same form must work for it.
	Patch<Elf64_Half>(&bytes, offsetof(Elf64_Ehdr, e_shnum), 0);
	Patch<Elf64_Half>(&bytes, offsetof(Elf64_Ehdr, e_shstrndx), SHN_XINDEX);
	Patch<Elf64_Xword>(&bytes, SectionHeaderAt64(bytes, 0) + offsetof(Elf64_Shdr, sh_size), count);
	Patch<Elf64_Word>(&bytes, SectionHeaderAt64(bytes, 0) + offsetof(Elf64_Shdr, sh_link), names);
	BResources resources;
	ASSERT_EQ(Read(bytes, &resources), B_OK);
	ExpectStored(resources, kStored);
}

TEST_F(ElfResourcesTest, DamagedExecutablesAreRefused)
{
	struct Case {
		const char* name;
		void (*damage)(std::string* bytes);
		status_t status;
	};
	// The first cases separate two refusals. A file cut short after the ELF mark is damaged,
	// B_BAD_DATA, while a byte order, class or version the reader does not handle is B_BAD_TYPE. A
	// table at 2^64 - 8 is there because adding the table's length wraps to a small number that a
	// careless comparison would accept.
	const Case cases[] = {
		{"header cut", [](std::string* b) { b->resize(40); }, B_BAD_DATA},
		{"ident only", [](std::string* b) { b->resize(EI_NIDENT); }, B_BAD_DATA},
		{"ident cut", [](std::string* b) { b->resize(EI_NIDENT - 1); }, B_BAD_DATA},
		{"big-endian", [](std::string* b) { (*b)[EI_DATA] = ELFDATA2MSB; }, B_BAD_TYPE},
		{"unknown class", [](std::string* b) { (*b)[EI_CLASS] = 7; }, B_BAD_TYPE},
		{"unknown version", [](std::string* b) { (*b)[EI_VERSION] = 2; }, B_BAD_TYPE},
		{"section table cut", [](std::string* b) { b->resize(b->size() - 10); }, B_BAD_DATA},
		{"section table past the end",
			[](std::string* b) {
				// The first position past the last byte.
				Patch<Elf64_Off>(b, offsetof(Elf64_Ehdr, e_shoff), Elf64_Off(b->size()));
			},
			B_BAD_DATA},
		{"section table at 2^64 - 8",
			[](std::string* b) { Patch<Elf64_Off>(b, offsetof(Elf64_Ehdr, e_shoff), ~Elf64_Off(7)); },
			B_BAD_DATA},
		{"section header size wrong",
			[](std::string* b) { Patch<Elf64_Half>(b, offsetof(Elf64_Ehdr, e_shentsize), 40); },
			B_BAD_DATA},
		{"too many sections",
			[](std::string* b) { Patch<Elf64_Half>(b, offsetof(Elf64_Ehdr, e_shnum), 0xfeff); },
			B_BAD_DATA},
		{"huge count in the first section",
			[](std::string* b) {
				Patch<Elf64_Half>(b, offsetof(Elf64_Ehdr, e_shnum), 0);
				// The count is taken from here once e_shnum is 0; multiplied by the size of a
				// section header it overflows 64 bits.
				Patch<Elf64_Xword>(b, SectionField(*b, 0, offsetof(Elf64_Shdr, sh_size)), ~Elf64_Xword(0));
			},
			B_BAD_DATA},
		{"names' section past the last",
			[](std::string* b) {
				// Sections are numbered from 0, so the count itself is one past the last.
				Patch<Elf64_Half>(b, offsetof(Elf64_Ehdr, e_shstrndx),
					Peek<Elf64_Half>(*b, offsetof(Elf64_Ehdr, e_shnum)));
			},
			B_BAD_DATA},
		{"names' section of another type",
			[](std::string* b) {
				const size_t names = Peek<Elf64_Half>(*b, offsetof(Elf64_Ehdr, e_shstrndx));
				// The names must come from a string table; SHT_PROGBITS marks ordinary contents.
				Patch<Elf64_Word>(b, SectionHeaderAt64(*b, names) + offsetof(Elf64_Shdr, sh_type),
					SHT_PROGBITS);
			},
			B_BAD_DATA},
		{"names past the end",
			[](std::string* b) {
				const size_t names = Peek<Elf64_Half>(*b, offsetof(Elf64_Ehdr, e_shstrndx));
				// Starts inside the file with four bytes left, fewer than the section names need.
				Patch<Elf64_Off>(b, SectionHeaderAt64(*b, names) + offsetof(Elf64_Shdr, sh_offset),
					Elf64_Off(b->size() - 4));
			},
			B_BAD_DATA},
		{"names of 2^64 - 1 bytes",
			[](std::string* b) {
				const size_t names = Peek<Elf64_Half>(*b, offsetof(Elf64_Ehdr, e_shstrndx));
				// Offset plus this size wraps to one less than the offset, so a sum compared with
				// the file's size would look fine.
				Patch<Elf64_Xword>(b, SectionHeaderAt64(*b, names) + offsetof(Elf64_Shdr, sh_size),
					~Elf64_Xword(0));
			},
			B_BAD_DATA},
		{"resources past the end",
			[](std::string* b) {
				Patch<Elf64_Off>(b, SectionField(*b, kSection, offsetof(Elf64_Shdr, sh_offset)),
					Elf64_Off(b->size() + 1));
			},
			B_BAD_DATA},
		{"resources running past the end",
			[](std::string* b) {
				// The size of the whole file, counted from a start that is not 0, must run over
				// its end.
				Patch<Elf64_Xword>(b, SectionField(*b, kSection, offsetof(Elf64_Shdr, sh_size)),
					Elf64_Xword(b->size()));
			},
			B_BAD_DATA},
		{"resources a byte short",
			[](std::string* b) {
				// The section still lies inside the file; it is the archive's own size field that
				// no longer agrees with it.
				const size_t field = SectionField(*b, kSection, offsetof(Elf64_Shdr, sh_size));
				Patch<Elf64_Xword>(b, field, Peek<Elf64_Xword>(*b, field) - 1);
			},
			B_BAD_DATA},
		{"resources empty",
			[](std::string* b) {
				// A section that is there but empty is refused, as it has no room for even the
				// header; only a missing one means no resources.
				Patch<Elf64_Xword>(b, SectionField(*b, kSection, offsetof(Elf64_Shdr, sh_size)), 0);
			},
			B_BAD_DATA},
		{"resources with no bytes in the file",
			[](std::string* b) {
				// SHT_NOBITS says the section takes no room in the file, so its offset and size
				// describe nothing to read.
				Patch<Elf64_Word>(b, SectionField(*b, kSection, offsetof(Elf64_Shdr, sh_type)), SHT_NOBITS);
			},
			B_BAD_DATA},
		{"two sections of resources",
			[](std::string* b) {
				// Gives .comment the same name offset as the resources, so two sections carry the
				// name; the reader refuses and does not pick one.
				Patch<Elf64_Word>(b, SectionField(*b, 3, offsetof(Elf64_Shdr, sh_name)),
					Peek<Elf64_Word>(*b, SectionField(*b, kSection, offsetof(Elf64_Shdr, sh_name))));
			},
			B_BAD_DATA},
		{"resources damaged",
			[](std::string* b) {
				// Where the archive begins in the file, so its header fields can be patched at the
				// same offsets as in a plain one.
				const size_t start = Peek<Elf64_Off>(*b, SectionField(*b, kSection, offsetof(Elf64_Shdr, sh_offset)));
				// The archive's count, out of any bounds: the checks for plain archives apply
				// inside an executable too.
				PatchLe32(b, start + 8, 0xffffffff);
			},
			B_BAD_DATA},
		{"resources of a newer format",
			[](std::string* b) {
				const size_t start = Peek<Elf64_Off>(*b, SectionField(*b, kSection, offsetof(Elf64_Shdr, sh_offset)));
				// The archive's version; its own status, B_UNSUPPORTED, comes through instead of a
				// general B_BAD_DATA.
				PatchLe32(b, start + 4, 2);
			},
			B_UNSUPPORTED},
	};
	for (const Case& c : cases) {
		std::string bytes = Elf();
		c.damage(&bytes);
		BResources resources;
		EXPECT_EQ(Read(bytes, &resources), c.status) << c.name;
		EXPECT_EQ(resources.CountResources(), 0) << c.name;
	}
}

}  // namespace
