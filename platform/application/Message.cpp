/*
 * Stores a message as a command code and a list of named fields, where a field has one type and a
 * run of items kept as raw bytes. The typed adders and replacers turn their value into bytes and
 * end in AddData() or ReplaceData(), while the finders and presence tests go through FindItem(),
 * which settles name, type and index in that order. Pointers handed out by the finders and
 * GetInfo() lead into the message's own storage, so they last until its fields change. Replies
 * depend on delivery state held beside the fields: an answer goes either to a sender waiting on a
 * promise or to the looper and handler named by two tokens. None of these methods takes a lock, so
 * threads that share a message must arrange their own.
 */
#include <Message.h>

#include <Application.h>
#include <Messenger.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>

#include "RefCoding.h"
#include "ReplyPromise.h"

namespace {

// Shared entry check for adding and replacing. A null pointer with zero bytes passes and makes an
// empty item; a null pointer with a size does not.
status_t CheckData(const void* data, ssize_t numBytes)
{
	if (numBytes < 0 || numBytes > BMessage::kMaxItemSize)
		return B_BAD_VALUE;
	if (data == nullptr && numBytes > 0)
		return B_BAD_VALUE;
	return B_OK;
}

// The wildcard works on the wanted side alone: a field stored as B_ANY_TYPE is not matched by a
// request for, say, B_INT32_TYPE.
bool TypeMatches(type_code wanted, type_code stored)
{
	return wanted == B_ANY_TYPE || wanted == stored;
}

// Gives FindData() an address to return for an empty item, since data() of an empty vector may be
// null and a null pointer there stands for failure.
const uint8 kNoBytes = 0;

}  // namespace

BMessage::BMessage()
	:
	what(0)
{
}

BMessage::BMessage(uint32 what)
	:
	what(what)
{
}

// The copy refers to the same reply promise as the original, but has its own fReplySent flag, so a
// reply sent later through one message does not mark the other.
BMessage::BMessage(const BMessage& other)
	:
	what(other.what),
	fDropped(other.fDropped),
	fReplyLooper(other.fReplyLooper),
	fReplyHandler(other.fReplyHandler),
	fDelivered(other.fDelivered),
	fIsReply(other.fIsReply),
	fReplySent(other.fReplySent),
	fReplyPromise(other.fReplyPromise)
{
	// The fields are copied in the body and not in the initializer list, because an exception
	// thrown in that list could not be swallowed here.
	try {
		fFields = other.fFields;
	} catch (const std::bad_alloc&) {
		// A copy has no status: when memory runs out it keeps what and no fields.
		fFields.clear();
	}
}

// Copies the fields into a temporary first and swaps them in, so running out of memory cannot
// leave a half-copied list.
BMessage& BMessage::operator=(const BMessage& other)
{
	// Self-assignment would change nothing; returning early saves a full copy of the fields.
	if (this == &other)
		return *this;
	try {
		std::vector<Field> fields = other.fFields;
		fFields.swap(fields);
	} catch (const std::bad_alloc&) {
		// Assignment has no status: the target keeps its old fields and takes the rest.
	}
	what = other.what;
	fDropped = other.fDropped;
	fReplyLooper = other.fReplyLooper;
	fReplyHandler = other.fReplyHandler;
	fDelivered = other.fDelivered;
	fIsReply = other.fIsReply;
	fReplySent = other.fReplySent;
	fReplyPromise = other.fReplyPromise;
	return *this;
}

BMessage::~BMessage() = default;

// Linear search in list order with an exact, case-sensitive comparison. The result points into
// fFields, so adding or removing a field can leave it dangling.
const BMessage::Field* BMessage::FindField(const char* name) const
{
	if (name == nullptr)
		return nullptr;
	for (const Field& field : fFields) {
		if (field.name == name)
			return &field;
	}
	return nullptr;
}

BMessage::Field* BMessage::FindField(const char* name)
{
	// Reuses the const search. Casting the const away is legitimate because this overload runs on
	// a message that is not const.
	return const_cast<Field*>(static_cast<const BMessage*>(this)->FindField(name));
}

// The single lookup behind the finders, HasData() and ReplaceData(). The first failing test
// decides the status: a field with two int32 items gives B_BAD_INDEX for index 2, but B_BAD_TYPE
// when asked for a string at that same index. *item is written on success only and points into the
// message.
status_t BMessage::FindItem(const char* name, type_code type, int32 index,
	const std::vector<uint8>** item) const
{
	if (name == nullptr)
		return B_BAD_VALUE;
	const Field* field = FindField(name);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	if (!TypeMatches(type, field->type))
		return B_BAD_TYPE;
	if (index < 0 || size_t(index) >= field->items.size())
		return B_BAD_INDEX;
	*item = &field->items[index];
	return B_OK;
}

// ---- information

status_t BMessage::GetInfo(type_code typeRequested, int32 index, const char** nameFound,
	type_code* typeFound, int32* countFound) const
{
	bool anyOfType = false;
	// Counts matching fields, not positions in the list. With a (int32), b (string) and c (int32),
	// asking for B_INT32_TYPE at index 1 passes a as number 0, skips b and reports c.
	int32 seen = 0;
	for (const Field& field : fFields) {
		if (!TypeMatches(typeRequested, field.type))
			continue;
		anyOfType = true;
		if (seen++ != index)
			continue;
		// The name is the field's own storage. Renaming or removing the field ends it, and so can
		// adding another field, because the list may move.
		if (nameFound != nullptr)
			*nameFound = field.name.c_str();
		if (typeFound != nullptr)
			*typeFound = field.type;
		if (countFound != nullptr)
			*countFound = int32(field.items.size());
		return B_OK;
	}
	// Tells "no field of this type" from "fewer fields than index". An empty message therefore
	// gives B_BAD_TYPE even for B_ANY_TYPE, and a negative index gives B_BAD_INDEX once a field
	// matches.
	if (!anyOfType)
		return B_BAD_TYPE;
	return B_BAD_INDEX;
}

// Same lookup for callers that hold a plain char*. The text still belongs to the message and must
// not be written through the pointer.
status_t BMessage::GetInfo(type_code typeRequested, int32 index, char** nameFound,
	type_code* typeFound, int32* countFound) const
{
	const char* name = nullptr;
	status_t status = GetInfo(typeRequested, index, &name, typeFound, countFound);
	if (status == B_OK && nameFound != nullptr)
		*nameFound = const_cast<char*>(name);
	return status;
}

status_t BMessage::GetInfo(const char* name, type_code* typeFound, int32* countFound) const
{
	if (name == nullptr)
		return B_BAD_VALUE;
	const Field* field = FindField(name);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	if (typeFound != nullptr)
		*typeFound = field->type;
	if (countFound != nullptr)
		*countFound = int32(field->items.size());
	return B_OK;
}

// Reports the fixed-size flag, which is set when the field is created; later AddData() calls for
// the same name do not alter it.
status_t BMessage::GetInfo(const char* name, type_code* typeFound, bool* fixedSize) const
{
	if (name == nullptr)
		return B_BAD_VALUE;
	const Field* field = FindField(name);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	if (typeFound != nullptr)
		*typeFound = field->type;
	if (fixedSize != nullptr)
		*fixedSize = field->fixedSize;
	return B_OK;
}

// Counts fields, not items: one name with five items adds one.
int32 BMessage::CountNames(type_code type) const
{
	int32 count = 0;
	for (const Field& field : fFields) {
		if (TypeMatches(type, field.type))
			count++;
	}
	return count;
}

bool BMessage::IsEmpty() const
{
	return fFields.empty();
}

// System codes have an underscore in the top byte and an upper-case letter in the next. '_ABC' is
// 0x5F414243, so the shifts give 0x5F and 0x41 and it passes; '_abc' fails on the second byte.
bool BMessage::IsSystem() const
{
	const char first = char(what >> 24);
	const char second = char((what >> 16) & 0xff);
	// The cast matters because isupper() is undefined for negative values, which a signed char
	// above 0x7f would become.
	return first == '_' && isupper(static_cast<unsigned char>(second));
}

// Debug output on stdout. Taking front() relies on a field having at least one item, which
// AddData() and RemoveData() maintain by dropping a field that would be left empty.
void BMessage::PrintToStream() const
{
	// Writes a code as four characters, highest byte first, with a dot for what cannot be printed;
	// the value 1 comes out as four dots.
	auto code = [](uint32 value, char out[5]) {
		for (int i = 0; i < 4; i++) {
			const char c = char(value >> (24 - 8 * i));
			out[i] = isprint(static_cast<unsigned char>(c)) ? c : '.';
		}
		out[4] = '\0';
	};
	char whatText[5];
	code(what, whatText);
	printf("BMessage('%s') {\n", whatText);
	for (const Field& field : fFields) {
		char typeText[5];
		code(field.type, typeText);
		printf("\t%s, type '%s', %zu item(s)", field.name.c_str(), typeText, field.items.size());
		// The first item's value, when its bytes are what its type says: items added with
		// AddData or unflattened from outside bytes may be of any size, a string without its
		// terminator.
		const std::vector<uint8>& first = field.items.front();
		if (field.type == B_STRING_TYPE && !first.empty() && first.back() == '\0')
			printf(": \"%s\"", reinterpret_cast<const char*>(first.data()));
		else if (field.type == B_INT32_TYPE && first.size() == sizeof(int32)) {
			int32 value;
			// Copied out instead of read through a cast, since the byte buffer is not an int32
			// object.
			memcpy(&value, first.data(), sizeof(value));
			printf(": %d", int(value));
		}
		printf("\n");
	}
	printf("}\n");
}

// Refuses a name already taken by another field, because lookups stop at the first match and would
// hide the second one.
status_t BMessage::Rename(const char* oldName, const char* newName)
{
	if (oldName == nullptr || newName == nullptr)
		return B_BAD_VALUE;
	Field* field = FindField(oldName);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	// Tested before the in-use check, which would otherwise find the field itself and report a
	// conflict.
	if (strcmp(oldName, newName) == 0)
		return B_OK;
	if (FindField(newName) != nullptr)
		return B_NAME_IN_USE;
	try {
		field->name = newName;
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	return B_OK;
}

// Gives B_ORIGIN when the message was not dropped or carries no point. offset is written only if
// the message holds a valid offset item, so callers should initialize it.
BPoint BMessage::DropPoint(BPoint* offset) const
{
	if (!fDropped)
		return B_ORIGIN;
	BPoint point;
	if (FindPoint("_drop_point_", &point) != B_OK)
		return B_ORIGIN;
	if (offset != nullptr)
		FindPoint("_drop_offset_", offset);
	return point;
}

// ---- replies

status_t BMessage::SendReply(uint32 command, BHandler* replyTo)
{
	BMessage reply(command);
	return SendReply(&reply, replyTo);
}

// Needs a delivered message that has not been answered through its messenger yet. The reply is
// copied first, so the caller's object keeps its own flags and stays with the caller.
status_t BMessage::SendReply(BMessage* reply, BHandler* replyTo, bigtime_t timeout)
{
	if (reply == nullptr)
		return B_BAD_VALUE;
	if (!fDelivered)
		return B_BAD_REPLY;
	if (fReplySent)
		return B_DUPLICATE_REPLY;
	BMessage copy(*reply);
	copy.fIsReply = true;
	if (fReplyPromise != nullptr) {
		// This path hands the copy to the promise without going through a messenger, so the
		// delivered mark is set here. fReplySent is left alone; the status, also for a second
		// reply, is whatever Fulfil() returns.
		copy.fDelivered = true;
		return fReplyPromise->Fulfil(copy);
	}
	BMessenger target = ReturnAddress();
	if (!target.IsValid())
		return B_BAD_REPLY;
	status_t status = target.SendMessage(&copy, replyTo, timeout);
	// Set after a successful send only, so a reply that failed, for example by timing out, can be
	// tried again.
	if (status == B_OK)
		fReplySent = true;
	return status;
}

// Builds the messenger from tokens without checking that the looper still exists; SendReply() does
// that with IsValid(). An undelivered message, or one whose sender waits on a promise, yields an
// unset messenger.
BMessenger BMessage::ReturnAddress() const
{
	BMessenger address;
	if (!fDelivered || fReplyPromise != nullptr)
		return address;
	// Negative tokens mean none. Looper -1 with handler -1 falls back to the application, while
	// looper -1 with handler 3 names a handler without a looper and gives the unset messenger.
	if (fReplyLooper < 0)
		return fReplyHandler < 0 ? be_app_messenger : address;
	address.fLooperToken = fReplyLooper;
	address.fHandlerToken = fReplyHandler;
	return address;
}

// Turns false as soon as the promise is fulfilled, even though the message still refers to it.
bool BMessage::IsSourceWaiting() const
{
	return fReplyPromise != nullptr && !fReplyPromise->IsFulfilled();
}

// ---- adding

status_t BMessage::AddData(const char* name, type_code type, const void* data, ssize_t numBytes,
	bool isFixedSize, int32)
{
	if (name == nullptr)
		return B_BAD_VALUE;
	if (status_t status = CheckData(data, numBytes); status != B_OK)
		return status;
	Field* field = FindField(name);
	if (field != nullptr) {
		// An exact comparison, not TypeMatches(): B_ANY_TYPE is no wildcard when adding.
		if (field->type != type)
			return B_BAD_TYPE;
		// Items of a fixed-size field share the size of the first: after a 4-byte item, an 8-byte
		// one is refused with B_BAD_VALUE.
		if (field->fixedSize && !field->items.empty()
			&& field->items.front().size() != size_t(numBytes)) {
			return B_BAD_VALUE;
		}
	}
	try {
		const uint8* bytes = static_cast<const uint8*>(data);
		// The bytes are copied before fFields changes, so data may come from FindData() on this
		// same message.
		std::vector<uint8> item(bytes, bytes + numBytes);
		if (field == nullptr) {
			fFields.push_back(Field{name, type, isFixedSize, {}});
			// Fetched again after push_back(), which may have moved the list.
			field = &fFields.back();
			try {
				field->items.push_back(std::move(item));
			} catch (const std::bad_alloc&) {
				// Takes the new field back out, so no field without items remains. The rethrow
				// reaches the outer handler, which turns it into B_NO_MEMORY.
				fFields.pop_back();
				throw;
			}
		} else {
			field->items.push_back(std::move(item));
		}
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	} catch (const std::length_error&) {
		return B_NO_MEMORY;
	}
	return B_OK;
}

status_t BMessage::AddRect(const char* name, BRect rect)
{
	return AddData(name, B_RECT_TYPE, &rect, sizeof(rect));
}

status_t BMessage::AddPoint(const char* name, BPoint point)
{
	return AddData(name, B_POINT_TYPE, &point, sizeof(point));
}

// The terminator is stored too, so "abc" takes 4 bytes, and FindString() insists on it. The field
// is not fixed-size, which lets strings of different lengths share a name.
status_t BMessage::AddString(const char* name, const char* string)
{
	if (string == nullptr)
		return B_BAD_VALUE;
	return AddData(name, B_STRING_TYPE, string, ssize_t(strlen(string) + 1), false);
}

status_t BMessage::AddString(const char* name, const BString& string)
{
	return AddData(name, B_STRING_TYPE, string.String(), string.Length() + 1, false);
}

status_t BMessage::AddInt8(const char* name, int8 value)
{
	return AddData(name, B_INT8_TYPE, &value, sizeof(value));
}

status_t BMessage::AddInt16(const char* name, int16 value)
{
	return AddData(name, B_INT16_TYPE, &value, sizeof(value));
}

status_t BMessage::AddInt32(const char* name, int32 value)
{
	return AddData(name, B_INT32_TYPE, &value, sizeof(value));
}

status_t BMessage::AddInt64(const char* name, int64 value)
{
	return AddData(name, B_INT64_TYPE, &value, sizeof(value));
}

// Stored as one byte, 0 or 1, whatever size the compiler gives bool; FindBool() reads it back the
// same way.
status_t BMessage::AddBool(const char* name, bool value)
{
	const uint8 byte = value ? 1 : 0;
	return AddData(name, B_BOOL_TYPE, &byte, sizeof(byte));
}

status_t BMessage::AddFloat(const char* name, float value)
{
	return AddData(name, B_FLOAT_TYPE, &value, sizeof(value));
}

status_t BMessage::AddDouble(const char* name, double value)
{
	return AddData(name, B_DOUBLE_TYPE, &value, sizeof(value));
}

// Stores the address itself, not what it points to, so the caller must keep the object alive for
// as long as a receiver may use it.
status_t BMessage::AddPointer(const char* name, const void* pointer)
{
	return AddData(name, B_POINTER_TYPE, &pointer, sizeof(pointer));
}

// Stored as two int32 tokens, looper first and handler second. FindMessenger() depends on this
// order.
status_t BMessage::AddMessenger(const char* name, BMessenger messenger)
{
	const int32 tokens[2] = {messenger.fLooperToken, messenger.fHandlerToken};
	return AddData(name, B_MESSENGER_TYPE, tokens, sizeof(tokens));
}

// The ref is encoded into bytes of varying length, hence a field that is not fixed-size; FindRef()
// decodes them.
status_t BMessage::AddRef(const char* name, const entry_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	std::vector<uint8> bytes;
	if (status_t status = BPrivate::encode_ref(*ref, &bytes); status != B_OK)
		return status;
	return AddData(name, B_REF_TYPE, bytes.data(), ssize_t(bytes.size()), false);
}

// Nests a message by value: it is flattened now, and later changes to it do not show in the item.
// The size limit is tested before the buffer is allocated.
status_t BMessage::AddMessage(const char* name, const BMessage* message)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	const ssize_t size = message->FlattenedSize();
	if (size > kMaxItemSize)
		return B_BAD_VALUE;
	std::vector<uint8> bytes;
	try {
		bytes.resize(size_t(size));
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	if (status_t status = message->Flatten(reinterpret_cast<char*>(bytes.data()), size);
		status != B_OK) {
		return status;
	}
	return AddData(name, B_MESSAGE_TYPE, bytes.data(), size, false);
}

// ---- removing

status_t BMessage::RemoveData(const char* name, int32 index)
{
	if (name == nullptr)
		return B_BAD_VALUE;
	Field* field = FindField(name);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	if (index < 0 || size_t(index) >= field->items.size())
		return B_BAD_INDEX;
	// Later items move down by one: removing index 0 from 5, 7 leaves 7 at index 0. A loop that
	// removes several should run from the highest index.
	field->items.erase(field->items.begin() + index);
	// The last item takes its field with it, so the name is then not found. The pointer difference
	// turns field into the index that erase() needs.
	if (field->items.empty())
		fFields.erase(fFields.begin() + (field - fFields.data()));
	return B_OK;
}

status_t BMessage::RemoveName(const char* name)
{
	if (name == nullptr)
		return B_BAD_VALUE;
	Field* field = FindField(name);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	fFields.erase(fFields.begin() + (field - fFields.data()));
	return B_OK;
}

// Keeps what and the reply state, so an emptied message can still be answered. The dropped mark
// goes because the drop point was one of the fields.
status_t BMessage::MakeEmpty()
{
	fFields.clear();
	fDropped = false;
	return B_OK;
}

// ---- finding

status_t BMessage::FindData(const char* name, type_code type, const void** data,
	ssize_t* numBytes) const
{
	return FindData(name, type, 0, data, numBytes);
}

// Hands out the stored bytes without copying them; they are valid until the message changes. When
// the lookup fails *data becomes null and *numBytes is left as it was.
status_t BMessage::FindData(const char* name, type_code type, int32 index, const void** data,
	ssize_t* numBytes) const
{
	if (data == nullptr)
		return B_BAD_VALUE;
	const std::vector<uint8>* item = nullptr;
	if (status_t status = FindItem(name, type, index, &item); status != B_OK) {
		*data = nullptr;
		return status;
	}
	*data = item->empty() ? &kNoBytes : item->data();
	if (numBytes != nullptr)
		*numBytes = ssize_t(item->size());
	return B_OK;
}

// Common reader for values of a known size, copying the bytes out so that the result does not
// depend on the message. *value is untouched on failure.
template<typename T>
status_t BMessage::FindFixed(const char* name, type_code type, int32 index, T* value) const
{
	if (value == nullptr)
		return B_BAD_VALUE;
	const std::vector<uint8>* item = nullptr;
	if (status_t status = FindItem(name, type, index, &item); status != B_OK)
		return status;
	// The type code does not guarantee the length, since AddData() accepts any bytes: a 2-byte
	// item filed under B_INT32_TYPE ends here with B_BAD_DATA.
	if (item->size() != sizeof(T))
		return B_BAD_DATA;
	memcpy(value, item->data(), sizeof(T));
	return B_OK;
}

// As in the other typed finders, the form without an index reads item 0.
status_t BMessage::FindRect(const char* name, BRect* rect) const
{
	return FindFixed(name, B_RECT_TYPE, 0, rect);
}

status_t BMessage::FindRect(const char* name, int32 index, BRect* rect) const
{
	return FindFixed(name, B_RECT_TYPE, index, rect);
}

status_t BMessage::FindPoint(const char* name, BPoint* point) const
{
	return FindFixed(name, B_POINT_TYPE, 0, point);
}

status_t BMessage::FindPoint(const char* name, int32 index, BPoint* point) const
{
	return FindFixed(name, B_POINT_TYPE, index, point);
}

status_t BMessage::FindString(const char* name, const char** string) const
{
	return FindString(name, 0, string);
}

// The text is not copied: it belongs to the message and dies with the item. Use the BString form
// to keep it longer.
status_t BMessage::FindString(const char* name, int32 index, const char** string) const
{
	if (string == nullptr)
		return B_BAD_VALUE;
	const std::vector<uint8>* item = nullptr;
	if (status_t status = FindItem(name, B_STRING_TYPE, index, &item); status != B_OK)
		return status;
	// A string item added with AddData may lack its terminator; such bytes are not a string.
	if (item->empty() || item->back() != '\0')
		return B_BAD_DATA;
	*string = reinterpret_cast<const char*>(item->data());
	return B_OK;
}

status_t BMessage::FindString(const char* name, BString* string) const
{
	return FindString(name, 0, string);
}

// Copies the text, so the result outlives the message. The string is left alone when the lookup
// fails.
status_t BMessage::FindString(const char* name, int32 index, BString* string) const
{
	if (string == nullptr)
		return B_BAD_VALUE;
	const char* text = nullptr;
	if (status_t status = FindString(name, index, &text); status != B_OK)
		return status;
	try {
		string->SetTo(text);
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	return B_OK;
}

status_t BMessage::FindInt8(const char* name, int8* value) const
{
	return FindFixed(name, B_INT8_TYPE, 0, value);
}

status_t BMessage::FindInt8(const char* name, int32 index, int8* value) const
{
	return FindFixed(name, B_INT8_TYPE, index, value);
}

status_t BMessage::FindInt16(const char* name, int16* value) const
{
	return FindFixed(name, B_INT16_TYPE, 0, value);
}

status_t BMessage::FindInt16(const char* name, int32 index, int16* value) const
{
	return FindFixed(name, B_INT16_TYPE, index, value);
}

status_t BMessage::FindInt32(const char* name, int32* value) const
{
	return FindFixed(name, B_INT32_TYPE, 0, value);
}

status_t BMessage::FindInt32(const char* name, int32 index, int32* value) const
{
	return FindFixed(name, B_INT32_TYPE, index, value);
}

status_t BMessage::FindInt64(const char* name, int64* value) const
{
	return FindFixed(name, B_INT64_TYPE, 0, value);
}

status_t BMessage::FindInt64(const char* name, int32 index, int64* value) const
{
	return FindFixed(name, B_INT64_TYPE, index, value);
}

status_t BMessage::FindBool(const char* name, bool* value) const
{
	return FindBool(name, 0, value);
}

status_t BMessage::FindBool(const char* name, int32 index, bool* value) const
{
	// Read as a byte and then compared, so any nonzero value counts as true and no odd bit pattern
	// is copied into a bool.
	uint8 byte = 0;
	if (value == nullptr)
		return B_BAD_VALUE;
	if (status_t status = FindFixed(name, B_BOOL_TYPE, index, &byte); status != B_OK)
		return status;
	*value = byte != 0;
	return B_OK;
}

status_t BMessage::FindFloat(const char* name, float* value) const
{
	return FindFixed(name, B_FLOAT_TYPE, 0, value);
}

status_t BMessage::FindFloat(const char* name, int32 index, float* value) const
{
	return FindFixed(name, B_FLOAT_TYPE, index, value);
}

status_t BMessage::FindDouble(const char* name, double* value) const
{
	return FindFixed(name, B_DOUBLE_TYPE, 0, value);
}

status_t BMessage::FindDouble(const char* name, int32 index, double* value) const
{
	return FindFixed(name, B_DOUBLE_TYPE, index, value);
}

status_t BMessage::FindPointer(const char* name, void** pointer) const
{
	return FindFixed(name, B_POINTER_TYPE, 0, pointer);
}

status_t BMessage::FindPointer(const char* name, int32 index, void** pointer) const
{
	return FindFixed(name, B_POINTER_TYPE, index, pointer);
}

status_t BMessage::FindMessenger(const char* name, BMessenger* messenger) const
{
	return FindMessenger(name, 0, messenger);
}

status_t BMessage::FindMessenger(const char* name, int32 index, BMessenger* messenger) const
{
	if (messenger == nullptr)
		return B_BAD_VALUE;
	int32 tokens[2];
	// Passing the address of the whole array makes T an int32[2], so the size check demands
	// exactly 8 bytes.
	if (status_t status = FindFixed(name, B_MESSENGER_TYPE, index, &tokens); status != B_OK)
		return status;
	// The tokens are taken over unchecked; the looper they name may be gone by now.
	messenger->fLooperToken = tokens[0];
	messenger->fHandlerToken = tokens[1];
	return B_OK;
}

status_t BMessage::FindRef(const char* name, entry_ref* ref) const
{
	return FindRef(name, 0, ref);
}

status_t BMessage::FindRef(const char* name, int32 index, entry_ref* ref) const
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	const std::vector<uint8>* item = nullptr;
	if (status_t status = FindItem(name, B_REF_TYPE, index, &item); status != B_OK)
		return status;
	return BPrivate::decode_ref(item->data(), item->size(), ref);
}

status_t BMessage::FindMessage(const char* name, BMessage* message) const
{
	return FindMessage(name, 0, message);
}

// Rebuilds the nested message inside the caller's object, and the status of Unflatten() becomes
// the result.
status_t BMessage::FindMessage(const char* name, int32 index, BMessage* message) const
{
	if (message == nullptr)
		return B_BAD_VALUE;
	const std::vector<uint8>* item = nullptr;
	if (status_t status = FindItem(name, B_MESSAGE_TYPE, index, &item); status != B_OK)
		return status;
	return message->Unflatten(reinterpret_cast<const char*>(item->data()), ssize_t(item->size()));
}

// ---- replacing

status_t BMessage::ReplaceData(const char* name, type_code type, const void* data,
	ssize_t numBytes)
{
	return ReplaceData(name, type, 0, data, numBytes);
}

// Overwrites an existing item and does not create one: a missing name or index is an error. The
// field's type and fixed-size flag stay as they are.
status_t BMessage::ReplaceData(const char* name, type_code type, int32 index, const void* data,
	ssize_t numBytes)
{
	if (status_t status = CheckData(data, numBytes); status != B_OK)
		return status;
	const std::vector<uint8>* found = nullptr;
	// With B_ANY_TYPE the item is replaced whatever its field's type; the type stays.
	if (status_t status = FindItem(name, type, index, &found); status != B_OK)
		return status;
	// Cannot be null, because FindItem() has just found an item under this name. The second search
	// is there to get a field that may be modified.
	Field* field = FindField(name);
	// The new bytes must match the old size even if the field has a single item; a 4-byte item
	// cannot become an 8-byte one.
	if (field->fixedSize && size_t(numBytes) != found->size())
		return B_BAD_VALUE;
	try {
		const uint8* bytes = static_cast<const uint8*>(data);
		field->items[index].assign(bytes, bytes + numBytes);
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	return B_OK;
}

// Passes the value's own bytes and size on, the counterpart of FindFixed().
template<typename T>
status_t BMessage::ReplaceFixed(const char* name, type_code type, int32 index, const T& value)
{
	return ReplaceData(name, type, index, &value, sizeof(T));
}

status_t BMessage::ReplaceRect(const char* name, BRect rect)
{
	return ReplaceFixed(name, B_RECT_TYPE, 0, rect);
}

status_t BMessage::ReplaceRect(const char* name, int32 index, BRect rect)
{
	return ReplaceFixed(name, B_RECT_TYPE, index, rect);
}

status_t BMessage::ReplacePoint(const char* name, BPoint point)
{
	return ReplaceFixed(name, B_POINT_TYPE, 0, point);
}

status_t BMessage::ReplacePoint(const char* name, int32 index, BPoint point)
{
	return ReplaceFixed(name, B_POINT_TYPE, index, point);
}

status_t BMessage::ReplaceString(const char* name, const char* string)
{
	return ReplaceString(name, 0, string);
}

// May change the length when the field came from AddString(), which does not make it fixed-size:
// "hi" (3 bytes) can replace a longer text.
status_t BMessage::ReplaceString(const char* name, int32 index, const char* string)
{
	if (string == nullptr)
		return B_BAD_VALUE;
	return ReplaceData(name, B_STRING_TYPE, index, string, ssize_t(strlen(string) + 1));
}

status_t BMessage::ReplaceInt8(const char* name, int8 value)
{
	return ReplaceFixed(name, B_INT8_TYPE, 0, value);
}

status_t BMessage::ReplaceInt8(const char* name, int32 index, int8 value)
{
	return ReplaceFixed(name, B_INT8_TYPE, index, value);
}

status_t BMessage::ReplaceInt16(const char* name, int16 value)
{
	return ReplaceFixed(name, B_INT16_TYPE, 0, value);
}

status_t BMessage::ReplaceInt16(const char* name, int32 index, int16 value)
{
	return ReplaceFixed(name, B_INT16_TYPE, index, value);
}

status_t BMessage::ReplaceInt32(const char* name, int32 value)
{
	return ReplaceFixed(name, B_INT32_TYPE, 0, value);
}

status_t BMessage::ReplaceInt32(const char* name, int32 index, int32 value)
{
	return ReplaceFixed(name, B_INT32_TYPE, index, value);
}

status_t BMessage::ReplaceInt64(const char* name, int64 value)
{
	return ReplaceFixed(name, B_INT64_TYPE, 0, value);
}

status_t BMessage::ReplaceInt64(const char* name, int32 index, int64 value)
{
	return ReplaceFixed(name, B_INT64_TYPE, index, value);
}

status_t BMessage::ReplaceBool(const char* name, bool value)
{
	return ReplaceBool(name, 0, value);
}

status_t BMessage::ReplaceBool(const char* name, int32 index, bool value)
{
	// The same one-byte form that AddBool() stores; a different size would be refused in a
	// fixed-size field.
	const uint8 byte = value ? 1 : 0;
	return ReplaceFixed(name, B_BOOL_TYPE, index, byte);
}

status_t BMessage::ReplaceFloat(const char* name, float value)
{
	return ReplaceFixed(name, B_FLOAT_TYPE, 0, value);
}

status_t BMessage::ReplaceFloat(const char* name, int32 index, float value)
{
	return ReplaceFixed(name, B_FLOAT_TYPE, index, value);
}

status_t BMessage::ReplaceDouble(const char* name, double value)
{
	return ReplaceFixed(name, B_DOUBLE_TYPE, 0, value);
}

status_t BMessage::ReplaceDouble(const char* name, int32 index, double value)
{
	return ReplaceFixed(name, B_DOUBLE_TYPE, index, value);
}

// Replaces the stored address; the object the old one pointed to is not touched or freed.
status_t BMessage::ReplacePointer(const char* name, const void* pointer)
{
	return ReplaceFixed(name, B_POINTER_TYPE, 0, pointer);
}

status_t BMessage::ReplacePointer(const char* name, int32 index, const void* pointer)
{
	return ReplaceFixed(name, B_POINTER_TYPE, index, pointer);
}

status_t BMessage::ReplaceRef(const char* name, const entry_ref* ref)
{
	return ReplaceRef(name, 0, ref);
}

// Encodes first and replaces afterwards, so a ref that cannot be encoded leaves the old item in
// place.
status_t BMessage::ReplaceRef(const char* name, int32 index, const entry_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	std::vector<uint8> bytes;
	if (status_t status = BPrivate::encode_ref(*ref, &bytes); status != B_OK)
		return status;
	return ReplaceData(name, B_REF_TYPE, index, bytes.data(), ssize_t(bytes.size()));
}

status_t BMessage::ReplaceMessage(const char* name, const BMessage* message)
{
	return ReplaceMessage(name, 0, message);
}

// Flattens the whole new message before touching the item, so a failure up to that point keeps the
// old one.
status_t BMessage::ReplaceMessage(const char* name, int32 index, const BMessage* message)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	const ssize_t size = message->FlattenedSize();
	if (size > kMaxItemSize)
		return B_BAD_VALUE;
	std::vector<uint8> bytes;
	try {
		bytes.resize(size_t(size));
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	if (status_t status = message->Flatten(reinterpret_cast<char*>(bytes.data()), size);
		status != B_OK) {
		return status;
	}
	return ReplaceData(name, B_MESSAGE_TYPE, index, bytes.data(), size);
}

// ---- presence

bool BMessage::HasData(const char* name, type_code type, int32 index) const
{
	const std::vector<uint8>* item = nullptr;
	return FindItem(name, type, index, &item) == B_OK;
}

bool BMessage::HasRect(const char* name, int32 index) const
{
	return HasData(name, B_RECT_TYPE, index);
}

bool BMessage::HasPoint(const char* name, int32 index) const
{
	return HasData(name, B_POINT_TYPE, index);
}

// True also for bytes without a terminator, which FindString() refuses, so callers still need to
// check that method's status.
bool BMessage::HasString(const char* name, int32 index) const
{
	return HasData(name, B_STRING_TYPE, index);
}

bool BMessage::HasInt8(const char* name, int32 index) const
{
	return HasData(name, B_INT8_TYPE, index);
}

bool BMessage::HasInt16(const char* name, int32 index) const
{
	return HasData(name, B_INT16_TYPE, index);
}

bool BMessage::HasInt32(const char* name, int32 index) const
{
	return HasData(name, B_INT32_TYPE, index);
}

bool BMessage::HasInt64(const char* name, int32 index) const
{
	return HasData(name, B_INT64_TYPE, index);
}

bool BMessage::HasBool(const char* name, int32 index) const
{
	return HasData(name, B_BOOL_TYPE, index);
}

bool BMessage::HasFloat(const char* name, int32 index) const
{
	return HasData(name, B_FLOAT_TYPE, index);
}

bool BMessage::HasDouble(const char* name, int32 index) const
{
	return HasData(name, B_DOUBLE_TYPE, index);
}

bool BMessage::HasPointer(const char* name, int32 index) const
{
	return HasData(name, B_POINTER_TYPE, index);
}

// Says that tokens are stored, not that their target can still be reached.
bool BMessage::HasMessenger(const char* name, int32 index) const
{
	return HasData(name, B_MESSENGER_TYPE, index);
}

bool BMessage::HasRef(const char* name, int32 index) const
{
	return HasData(name, B_REF_TYPE, index);
}

// Does not unflatten the item, so FindMessage() may still fail after this returned true.
bool BMessage::HasMessage(const char* name, int32 index) const
{
	return HasData(name, B_MESSAGE_TYPE, index);
}
