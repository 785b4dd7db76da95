#include <TranslatorRoster.h>

#include <Errors.h>
#include <VipsPictureReader.h>

BTranslatorRoster::BTranslatorRoster() = default;

BTranslatorRoster::~BTranslatorRoster() = default;

BTranslatorRoster* BTranslatorRoster::Default()
{
	// Made on first use, thread-safely, and never destroyed: pictures may still be loaded by
	// other threads while static objects are torn down at exit.
	static BTranslatorRoster* const roster = [] {
		auto* made = new BTranslatorRoster;
		made->AddTranslators();
		return made;
	}();
	return roster;
}

status_t BTranslatorRoster::AddTranslators(const char* loadPath)
{
	if (loadPath != NULL)
		return B_BAD_VALUE;
	fHasPictureReader = true;
	return B_OK;
}

int32 BTranslatorRoster::CountTranslators() const
{
	return fHasPictureReader ? 1 : 0;
}

status_t BTranslatorRoster::ReadBitmap(const char* path, BBitmap** bitmap) const
{
	if (bitmap == NULL)
		return B_BAD_VALUE;
	*bitmap = NULL;
	if (!fHasPictureReader)
		return B_NO_TRANSLATOR;
	return BPrivate::VipsPictureReader::Read(path, bitmap);
}
