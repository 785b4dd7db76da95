#include <TranslationUtils.h>

#include <Bitmap.h>
#include <EntryRef.h>
#include <TranslatorRoster.h>

#include <new>
#include <string>

BBitmap* BTranslationUtils::GetBitmap(const char* path, BTranslatorRoster* roster)
{
	if (roster == NULL)
		roster = BTranslatorRoster::Default();
	BBitmap* bitmap = NULL;
	if (roster->ReadBitmap(path, &bitmap) != B_OK)
		return NULL;
	return bitmap;
}

BBitmap* BTranslationUtils::GetBitmap(const entry_ref* ref, BTranslatorRoster* roster)
{
	if (ref == NULL || ref->name == NULL || ref->directory_path() == NULL)
		return NULL;
	try {
		std::string path = ref->directory_path();
		if (path.empty() || path.back() != '/')
			path += '/';
		path += ref->name;
		return GetBitmap(path.c_str(), roster);
	} catch (const std::bad_alloc&) {
		return NULL;
	}
}

BBitmap* BTranslationUtils::GetBitmapFile(const char* path, BTranslatorRoster* roster)
{
	return GetBitmap(path, roster);
}
