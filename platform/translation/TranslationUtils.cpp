#include <TranslationUtils.h>

#include <Bitmap.h>
#include <EntryRef.h>
#include <Path.h>
#include <PictureReadAhead.h>
#include <TranslatorRoster.h>


// Paths and refs are taken as the storage kit takes them: "/boot/home" at the start of a path
// names the home folder, and a ref's name must be one component.
BBitmap* BTranslationUtils::GetBitmap(const char* path, BTranslatorRoster* roster)
{
	// The default roster's pictures may have been read ahead for this thread, in its order.
	BBitmap* ahead = NULL;
	if (roster == NULL && BPrivate::PictureReadAhead::Take(path, &ahead))
		return ahead;
	BPath resolved;
	if (path == NULL || resolved.SetTo(path) != B_OK)
		return NULL;
	return Read(resolved.Path(), roster);
}

BBitmap* BTranslationUtils::GetBitmap(const entry_ref* ref, BTranslatorRoster* roster)
{
	BPath resolved;
	if (ref == NULL || resolved.SetTo(ref) != B_OK)
		return NULL;
	return Read(resolved.Path(), roster);
}

BBitmap* BTranslationUtils::Read(const char* path, BTranslatorRoster* roster)
{
	if (roster == NULL)
		roster = BTranslatorRoster::Default();
	BBitmap* bitmap = NULL;
	if (roster->ReadBitmap(path, &bitmap) != B_OK)
		return NULL;
	return bitmap;
}

BBitmap* BTranslationUtils::GetBitmapFile(const char* path, BTranslatorRoster* roster)
{
	return GetBitmap(path, roster);
}
