/*
 * Marks a message as dropped by adding both points to a copy and swapping the fields in last, so a
 * failed add leaves the original unchanged.
 */
#include <MessageDrop.h>

status_t mark_message_dropped(BMessage* message, BPoint dropPoint, BPoint offset)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	BMessage marked(*message);
	marked.RemoveName("_drop_point_");
	marked.RemoveName("_drop_offset_");
	if (status_t status = marked.AddPoint("_drop_point_", dropPoint); status != B_OK)
		return status;
	if (status_t status = marked.AddPoint("_drop_offset_", offset); status != B_OK)
		return status;
	message->fFields.swap(marked.fFields);
	message->fDropped = true;
	return B_OK;
}
