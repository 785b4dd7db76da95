/*
 * Turns a message into one block of bytes and back. Flatten measures with FlattenedSize, then
 * writes everything in one pass through Writer; Unflatten parses through Reader, which refuses to
 * go past the end of its input. Parsing fills a separate message, whose contents move into this
 * one only after every field has been read. Just what, the dropped flag and the fields travel;
 * delivery and reply state does not.
 */
#include <Message.h>

#include <cstring>
#include <new>

// Flattened layout, all values in the process's own byte order:
//   uint32 kMagic, uint64 total size, uint32 what, uint32 flags (bit 0: dropped),
//   uint32 field count, then per field:
//   uint32 type, uint8 fixed size, uint32 name length, name bytes,
//   uint32 item count, then per item: uint32 size, the item's bytes.
namespace {

constexpr uint32 kMagic = 'FLmg';
constexpr size_t kHeaderSize = 4 + 8 + 4 + 4 + 4;
constexpr uint32 kDroppedFlag = 1;

// Has no bounds check: Flatten must first make sure that the buffer holds FlattenedSize() bytes.
class Writer {
public:
	explicit Writer(char* buffer) : fAt(buffer) {}

	template<typename T>
	void Put(T value)
	{
		// Copied bytewise because names and single-byte values leave later numbers unaligned.
		memcpy(fAt, &value, sizeof(T));
		fAt += sizeof(T);
	}

	void PutBytes(const void* data, size_t size)
	{
		// An empty item's data() may be null, which memcpy must not be given even for zero bytes.
		if (size > 0)
			memcpy(fAt, data, size);
		fAt += size;
	}

private:
	char* fAt;
};

class Reader {
public:
	Reader(const char* buffer, size_t size) : fAt(buffer), fLeft(size) {}

	template<typename T>
	bool Get(T* value)
	{
		if (fLeft < sizeof(T))
			return false;
		memcpy(value, fAt, sizeof(T));
		fAt += sizeof(T);
		fLeft -= sizeof(T);
		return true;
	}

	// Points at the next size bytes and moves past them.
	bool Take(size_t size, const char** data)
	{
		// Comparing with the bytes left, not advancing the pointer first, keeps a huge size from
		// overflowing.
		if (fLeft < size)
			return false;
		*data = fAt;
		fAt += size;
		fLeft -= size;
		return true;
	}

	size_t Left() const { return fLeft; }

private:
	const char* fAt;
	size_t fLeft;
};

}  // namespace

ssize_t BMessage::FlattenedSize() const
{
	size_t size = kHeaderSize;
	for (const Field& field : fFields) {
		// Must match what Flatten writes. A field "id" with one int32 takes 4 + 1 + 4 + 2 + 4 = 15
		// bytes plus 4 + 4 for the item, so the message takes 24 + 23 = 47.
		size += 4 + 1 + 4 + field.name.size() + 4;
		for (const std::vector<uint8>& item : field.items)
			size += 4 + item.size();
	}
	return ssize_t(size);
}

status_t BMessage::Flatten(char* buffer, ssize_t size) const
{
	if (buffer == nullptr || size < 0)
		return B_BAD_VALUE;
	const ssize_t needed = FlattenedSize();
	if (size < needed)
		return B_BAD_VALUE;
	for (const Field& field : fFields) {
		// Name lengths and item counts are stored as uint32; checking before the first write
		// leaves the buffer untouched on failure.
		if (field.name.size() > UINT32_MAX || field.items.size() > UINT32_MAX)
			return B_BAD_VALUE;
	}
	Writer writer(buffer);
	writer.Put<uint32>(kMagic);
	writer.Put<uint64>(uint64(needed));
	writer.Put<uint32>(what);
	writer.Put<uint32>(fDropped ? kDroppedFlag : 0);
	writer.Put<uint32>(uint32(fFields.size()));
	for (const Field& field : fFields) {
		writer.Put<uint32>(field.type);
		writer.Put<uint8>(field.fixedSize ? 1 : 0);
		writer.Put<uint32>(uint32(field.name.size()));
		writer.PutBytes(field.name.data(), field.name.size());
		writer.Put<uint32>(uint32(field.items.size()));
		for (const std::vector<uint8>& item : field.items) {
			writer.Put<uint32>(uint32(item.size()));
			writer.PutBytes(item.data(), item.size());
		}
	}
	return B_OK;
}

status_t BMessage::Unflatten(const char* flatBuffer)
{
	if (flatBuffer == nullptr)
		return B_BAD_VALUE;
	uint32 magic;
	uint64 size;
	memcpy(&magic, flatBuffer, sizeof(magic));
	if (magic != kMagic) {
		MakeEmpty();
		what = 0;
		return B_BAD_DATA;
	}
	memcpy(&size, flatBuffer + sizeof(magic), sizeof(size));
	// A larger size would turn negative in the cast below.
	if (size > uint64(SSIZE_MAX)) {
		MakeEmpty();
		what = 0;
		return B_BAD_DATA;
	}
	return Unflatten(flatBuffer, ssize_t(size));
}

status_t BMessage::Unflatten(const char* flatBuffer, ssize_t size)
{
	if (flatBuffer == nullptr || size < 0)
		return B_BAD_VALUE;
	BMessage result;
	Reader reader(flatBuffer, size_t(size));
	uint32 magic;
	uint64 totalSize;
	uint32 flags;
	uint32 fieldCount;
	status_t status = B_OK;
	// The reads run in layout order and stop at the first failure, so the order of these
	// conditions matters.
	if (!reader.Get(&magic) || magic != kMagic || !reader.Get(&totalSize)
		|| totalSize > uint64(size) || !reader.Get(&result.what) || !reader.Get(&flags)
		|| !reader.Get(&fieldCount)) {
		status = B_BAD_DATA;
	}
	try {
		for (uint32 i = 0; status == B_OK && i < fieldCount; i++) {
			Field field;
			uint8 fixed;
			uint32 nameLength;
			uint32 itemCount;
			const char* name;
			if (!reader.Get(&field.type) || !reader.Get(&fixed) || !reader.Get(&nameLength)
				|| !reader.Take(nameLength, &name) || !reader.Get(&itemCount)
				|| memchr(name, '\0', nameLength) != nullptr) {
				// A zero byte inside the name also ends up here, since lookups take C strings and
				// would see a shorter name.
				status = B_BAD_DATA;
				break;
			}
			field.name.assign(name, nameLength);
			field.fixedSize = fixed != 0;
			// Every item takes at least its 4-byte size: a count beyond that is malformed and
			// must not be allowed to reserve memory.
			if (itemCount == 0 || itemCount > reader.Left() / 4
				|| result.FindField(field.name.c_str()) != nullptr) {
				status = B_BAD_DATA;
				break;
			}
			// The check above bounds this: with 20 bytes left, a count of 6 is refused.
			field.items.reserve(itemCount);
			for (uint32 j = 0; j < itemCount; j++) {
				uint32 itemSize;
				const char* data;
				if (!reader.Get(&itemSize) || ssize_t(itemSize) > kMaxItemSize
					|| !reader.Take(itemSize, &data)
					|| (field.fixedSize && j > 0 && itemSize != field.items[0].size())) {
					// The break leaves only the item loop; status then keeps the field from being
					// added and ends the outer loop.
					status = B_BAD_DATA;
					break;
				}
				field.items.emplace_back(data, data + itemSize);
			}
			if (status == B_OK)
				result.fFields.push_back(std::move(field));
		}
	} catch (const std::bad_alloc&) {
		status = B_NO_MEMORY;
	}
	if (status != B_OK) {
		MakeEmpty();
		what = 0;
		return status;
	}
	fFields.swap(result.fFields);
	what = result.what;
	fDropped = (flags & kDroppedFlag) != 0;
	return B_OK;
}
