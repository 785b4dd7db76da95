// BMessage: a command code (what) and named fields, each holding one or more items of one type.
//
// Fields keep the order in which they were first added; items keep the order in which they were
// added. A field is fixed-size when its first item was added as fixed-size (every typed Add… call
// except strings, messages and refs adds fixed-size items); all its items then have that size.
// Copies are deep: a copy shares nothing with its original. (A copy or assignment has no
// status: when memory runs out, a copy keeps what and no fields, an assignment the old fields.)
//
// Statuses, as BeOS gives them:
//   B_NAME_NOT_FOUND  no field of that name
//   B_BAD_TYPE        the field exists with another type (Find…, and Add… to an existing field)
//   B_BAD_INDEX       the field exists but has no item at that index (also a negative index)
//   B_BAD_VALUE       a NULL name or NULL pointer, a negative or over-large size, an item whose
//                     size differs from its fixed-size field's
//   B_NO_MEMORY       memory ran out
// Pointers handed out by FindData, FindString and GetInfo point into the message: they stay valid
// until that item (for GetInfo's name, any field) is removed or replaced, or the message is
// emptied, assigned to or destroyed.
#ifndef MESSAGE_H
#define MESSAGE_H

#include <AppDefs.h>
#include <EntryRef.h>
#include <OS.h>
#include <Point.h>
#include <Rect.h>
#include <String.h>
#include <SupportDefs.h>
#include <TypeConstants.h>

#include <memory>
#include <string>
#include <vector>

class BHandler;
class BMessenger;

namespace BPrivate {
class ReplyPromise;
}

class BMessage {
public:
	uint32 what;

	BMessage();
	explicit BMessage(uint32 what);
	BMessage(const BMessage& other);
	BMessage& operator=(const BMessage& other);
	virtual ~BMessage();

	// Statistics and information. With typeRequested B_ANY_TYPE every field counts.
	// GetInfo by index names the index-th field of that type: B_BAD_TYPE when no field has that
	// type, B_BAD_INDEX when index is past the last one.
	status_t GetInfo(type_code typeRequested, int32 index, const char** nameFound,
		type_code* typeFound, int32* countFound = NULL) const;
	status_t GetInfo(type_code typeRequested, int32 index, char** nameFound,
		type_code* typeFound, int32* countFound = NULL) const;
	// Any of the out pointers may be NULL.
	status_t GetInfo(const char* name, type_code* typeFound, int32* countFound = NULL) const;
	status_t GetInfo(const char* name, type_code* typeFound, bool* fixedSize) const;
	int32 CountNames(type_code type) const;
	bool IsEmpty() const;
	// True for system codes: the first byte is '_' and the second an upper-case letter.
	bool IsSystem() const;
	void PrintToStream() const;

	status_t Rename(const char* oldName, const char* newName);

	// Drag and drop. A message is marked as dropped by the interface kit when it is delivered at
	// the end of a drag (see mark_message_dropped() in MessageDrop.h), which also adds
	// "_drop_point_" (screen coordinates) and "_drop_offset_" (the pointer's offset in the
	// dragged rectangle). DropPoint() gives (0, 0) and leaves offset alone when not dropped.
	bool WasDropped() const { return fDropped; }
	BPoint DropPoint(BPoint* offset = NULL) const;

	// Replies. A message that a looper delivered can be answered by whoever received it. The
	// reply goes to the waiting sender when the message was sent synchronously
	// (BMessenger::SendMessage with a reply), else to the replyTo handler named when it was
	// posted, else to be_app. B_OK; B_BAD_VALUE for a NULL reply; B_BAD_REPLY for a message
	// that was never delivered or whose reply address is gone; B_DUPLICATE_REPLY when the
	// message has been answered already (each is answered once); other statuses are
	// BMessenger::SendMessage()'s. A synchronously sent message that is deleted unanswered
	// answers B_NO_REPLY itself.
	status_t SendReply(uint32 command, BHandler* replyTo = NULL);
	status_t SendReply(BMessage* reply, BHandler* replyTo = NULL,
		bigtime_t timeout = B_INFINITE_TIMEOUT);
	// Where asynchronous replies go; invalid for a message that was not delivered or whose
	// sender waits (SendReply() reaches that one).
	BMessenger ReturnAddress() const;
	bool WasDelivered() const { return fDelivered; }
	// True while a synchronous sender waits for the reply to this message.
	bool IsSourceWaiting() const;
	// True for a message that arrived as a reply.
	bool IsReply() const { return fIsReply; }

	// Flattening, for a message carried as bytes (a dragged message, a message inside a field).
	// The layout is this platform's own, for use inside one process. Unflatten replaces the
	// contents; on failure (B_BAD_VALUE for NULL, B_BAD_DATA for malformed bytes) the message is
	// left empty. Unflatten without a size trusts the size stored at the start of the bytes.
	ssize_t FlattenedSize() const;
	status_t Flatten(char* buffer, ssize_t size) const;
	status_t Unflatten(const char* flatBuffer, ssize_t size);
	status_t Unflatten(const char* flatBuffer);

	// Adding. numItems is a hint and is ignored. An item may hold at most kMaxItemSize bytes.
	status_t AddData(const char* name, type_code type, const void* data, ssize_t numBytes,
		bool isFixedSize = true, int32 numItems = 1);
	status_t AddRect(const char* name, BRect rect);
	status_t AddPoint(const char* name, BPoint point);
	status_t AddString(const char* name, const char* string);
	status_t AddString(const char* name, const BString& string);
	status_t AddInt8(const char* name, int8 value);
	status_t AddInt16(const char* name, int16 value);
	status_t AddInt32(const char* name, int32 value);
	status_t AddInt64(const char* name, int64 value);
	status_t AddBool(const char* name, bool value);
	status_t AddFloat(const char* name, float value);
	status_t AddDouble(const char* name, double value);
	status_t AddPointer(const char* name, const void* pointer);
	status_t AddMessenger(const char* name, BMessenger messenger);
	// Keeps device, directory, name and directory_path().
	status_t AddRef(const char* name, const entry_ref* ref);
	// Adds a deep copy of message.
	status_t AddMessage(const char* name, const BMessage* message);

	// Removing.
	status_t RemoveData(const char* name, int32 index = 0);
	status_t RemoveName(const char* name);
	status_t MakeEmpty();

	// Finding. type B_ANY_TYPE matches a field of any type.
	status_t FindData(const char* name, type_code type, const void** data,
		ssize_t* numBytes) const;
	status_t FindData(const char* name, type_code type, int32 index, const void** data,
		ssize_t* numBytes) const;
	status_t FindRect(const char* name, BRect* rect) const;
	status_t FindRect(const char* name, int32 index, BRect* rect) const;
	status_t FindPoint(const char* name, BPoint* point) const;
	status_t FindPoint(const char* name, int32 index, BPoint* point) const;
	status_t FindString(const char* name, const char** string) const;
	status_t FindString(const char* name, int32 index, const char** string) const;
	status_t FindString(const char* name, BString* string) const;
	status_t FindString(const char* name, int32 index, BString* string) const;
	status_t FindInt8(const char* name, int8* value) const;
	status_t FindInt8(const char* name, int32 index, int8* value) const;
	status_t FindInt16(const char* name, int16* value) const;
	status_t FindInt16(const char* name, int32 index, int16* value) const;
	status_t FindInt32(const char* name, int32* value) const;
	status_t FindInt32(const char* name, int32 index, int32* value) const;
	status_t FindInt64(const char* name, int64* value) const;
	status_t FindInt64(const char* name, int32 index, int64* value) const;
	status_t FindBool(const char* name, bool* value) const;
	status_t FindBool(const char* name, int32 index, bool* value) const;
	status_t FindFloat(const char* name, float* value) const;
	status_t FindFloat(const char* name, int32 index, float* value) const;
	status_t FindDouble(const char* name, double* value) const;
	status_t FindDouble(const char* name, int32 index, double* value) const;
	status_t FindPointer(const char* name, void** pointer) const;
	status_t FindPointer(const char* name, int32 index, void** pointer) const;
	status_t FindMessenger(const char* name, BMessenger* messenger) const;
	status_t FindMessenger(const char* name, int32 index, BMessenger* messenger) const;
	// B_BAD_DATA when the stored bytes are not a ref (added with AddData by hand).
	status_t FindRef(const char* name, entry_ref* ref) const;
	status_t FindRef(const char* name, int32 index, entry_ref* ref) const;
	// Replaces *message with a copy of the stored one.
	status_t FindMessage(const char* name, BMessage* message) const;
	status_t FindMessage(const char* name, int32 index, BMessage* message) const;

	// Replacing an existing item; the same statuses as Find… (and B_BAD_VALUE for a size that
	// does not fit a fixed-size field).
	status_t ReplaceData(const char* name, type_code type, const void* data, ssize_t numBytes);
	status_t ReplaceData(const char* name, type_code type, int32 index, const void* data,
		ssize_t numBytes);
	status_t ReplaceRect(const char* name, BRect rect);
	status_t ReplaceRect(const char* name, int32 index, BRect rect);
	status_t ReplacePoint(const char* name, BPoint point);
	status_t ReplacePoint(const char* name, int32 index, BPoint point);
	status_t ReplaceString(const char* name, const char* string);
	status_t ReplaceString(const char* name, int32 index, const char* string);
	status_t ReplaceInt8(const char* name, int8 value);
	status_t ReplaceInt8(const char* name, int32 index, int8 value);
	status_t ReplaceInt16(const char* name, int16 value);
	status_t ReplaceInt16(const char* name, int32 index, int16 value);
	status_t ReplaceInt32(const char* name, int32 value);
	status_t ReplaceInt32(const char* name, int32 index, int32 value);
	status_t ReplaceInt64(const char* name, int64 value);
	status_t ReplaceInt64(const char* name, int32 index, int64 value);
	status_t ReplaceBool(const char* name, bool value);
	status_t ReplaceBool(const char* name, int32 index, bool value);
	status_t ReplaceFloat(const char* name, float value);
	status_t ReplaceFloat(const char* name, int32 index, float value);
	status_t ReplaceDouble(const char* name, double value);
	status_t ReplaceDouble(const char* name, int32 index, double value);
	status_t ReplacePointer(const char* name, const void* pointer);
	status_t ReplacePointer(const char* name, int32 index, const void* pointer);
	status_t ReplaceRef(const char* name, const entry_ref* ref);
	status_t ReplaceRef(const char* name, int32 index, const entry_ref* ref);
	status_t ReplaceMessage(const char* name, const BMessage* message);
	status_t ReplaceMessage(const char* name, int32 index, const BMessage* message);

	// Presence: true when the field exists with that type and has an item at index.
	bool HasData(const char* name, type_code type, int32 index = 0) const;
	bool HasRect(const char* name, int32 index = 0) const;
	bool HasPoint(const char* name, int32 index = 0) const;
	bool HasString(const char* name, int32 index = 0) const;
	bool HasInt8(const char* name, int32 index = 0) const;
	bool HasInt16(const char* name, int32 index = 0) const;
	bool HasInt32(const char* name, int32 index = 0) const;
	bool HasInt64(const char* name, int32 index = 0) const;
	bool HasBool(const char* name, int32 index = 0) const;
	bool HasFloat(const char* name, int32 index = 0) const;
	bool HasDouble(const char* name, int32 index = 0) const;
	bool HasPointer(const char* name, int32 index = 0) const;
	bool HasMessenger(const char* name, int32 index = 0) const;
	bool HasRef(const char* name, int32 index = 0) const;
	bool HasMessage(const char* name, int32 index = 0) const;

	// The largest item a field may hold (1 GiB).
	static constexpr ssize_t kMaxItemSize = ssize_t(1) << 30;

private:
	friend status_t mark_message_dropped(BMessage* message, BPoint dropPoint, BPoint offset);
	friend class BLooper;
	friend class BMessenger;

	struct Field {
		std::string name;
		type_code type;
		bool fixedSize;
		std::vector<std::vector<uint8>> items;
	};

	const Field* FindField(const char* name) const;
	Field* FindField(const char* name);
	// The item at index of the field name with type type, or the status why there is none.
	status_t FindItem(const char* name, type_code type, int32 index,
		const std::vector<uint8>** item) const;
	template<typename T>
	status_t FindFixed(const char* name, type_code type, int32 index, T* value) const;
	template<typename T>
	status_t ReplaceFixed(const char* name, type_code type, int32 index, const T& value);

	std::vector<Field> fFields;
	bool fDropped = false;
	// Where a reply goes: the handler tokens of the looper and handler given as replyTo when the
	// message was posted, or -1.
	int32 fReplyLooper = -1;
	int32 fReplyHandler = -1;
	bool fDelivered = false;
	bool fIsReply = false;
	bool fReplySent = false;
	// Shared by every copy of a message sent synchronously; see ReplyPromise.h.
	std::shared_ptr<BPrivate::ReplyPromise> fReplyPromise;
};

#endif
