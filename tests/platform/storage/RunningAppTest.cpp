// A program reads its own resources, as an application does: the roster names its executable,
// BAppFileInfo reads what the build packed into it (RunningAppTest.rdef).
#include <AppFileInfo.h>
#include <Application.h>
#include <Entry.h>
#include <File.h>
#include <Path.h>
#include <Roster.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace {

constexpr const char* kSignature = "application/x-vnd.frameloom-running-app-test";

TEST(RunningAppTest, TheApplicationReadsItsOwnResources)
{
	// The application is constructed before the roster is asked, and stays in scope for the whole
	// test. The lookup by kSignature has to find this process.
	BApplication app(kSignature);
	ASSERT_EQ(app.InitCheck(), B_OK);
	app_info running;
	ASSERT_EQ(be_roster->GetAppInfo(kSignature, &running), B_OK);
	EXPECT_STREQ(running.signature, kSignature);

	BPath path(&running.ref);
	ASSERT_EQ(path.InitCheck(), B_OK);
	// The kernel's /proc/self/exe link names the running binary, so equality proves that the ref
	// leads to this very executable and not just to some file with the same signature.
	EXPECT_EQ(std::string(path.Path()), std::filesystem::read_symlink("/proc/self/exe").string());

	BFile file(&running.ref, B_READ_ONLY);
	ASSERT_EQ(file.InitCheck(), B_OK);
	BAppFileInfo info(&file);
	ASSERT_EQ(info.InitCheck(), B_OK);
	char signature[B_MIME_TYPE_LENGTH];
	ASSERT_EQ(info.GetSignature(signature), B_OK);
	EXPECT_STREQ(signature, kSignature);
	uint32 flags = 0;
	ASSERT_EQ(info.GetAppFlags(&flags), B_OK);
	// Exact equality: an additional flag fails the test just as a missing one does.
	EXPECT_EQ(flags, uint32(B_MULTIPLE_LAUNCH | B_BACKGROUND_APP));
	version_info version;
	ASSERT_EQ(info.GetVersionInfo(&version, B_APP_VERSION_KIND), B_OK);
	// These values, 2.7.1 with internal 9, repeat what the resource definition packs, so both must
	// change together.
	EXPECT_EQ(version.major, 2u);
	EXPECT_EQ(version.middle, 7u);
	EXPECT_EQ(version.minor, 1u);
	EXPECT_EQ(version.variety, uint32(B_FINAL_VERSION));
	EXPECT_EQ(version.internal, 9u);
	EXPECT_STREQ(version.short_info, "a test");
	EXPECT_STREQ(version.long_info, "reads its own resources");
	// No type was packed.
	EXPECT_EQ(info.GetType(signature), B_ENTRY_NOT_FOUND);
}

}  // namespace
