// The roster knows this process's application, and finds its executable.
#include <Application.h>
#include <Roster.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

constexpr const char* kSignature = "application/x-vnd.frameloom-roster-test";

TEST(RosterTest, WithoutAnApplicationNothingRuns)
{
	// be_app is shared by the whole process, so this holds only while no BApplication is alive.
	// The other tests keep theirs on the stack, so that it is destroyed when they end.
	ASSERT_EQ(be_app, nullptr);
	app_info info;
	EXPECT_EQ(be_roster->GetAppInfo(kSignature, &info), B_ERROR);
	EXPECT_EQ(be_roster->GetRunningAppInfo(team_id(getpid()), &info), B_ERROR);
}

TEST(RosterTest, TheApplicationIsDescribed)
{
	BApplication app(kSignature);
	ASSERT_EQ(app.InitCheck(), B_OK);
	// On Linux this link names the running binary, so the expected name and folder come from the
	// kernel and not from the roster.
	const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe");
	struct stat folder;
	// The ref identifies its folder by device and inode number, which stat() supplies for the
	// comparison below.
	ASSERT_EQ(stat(executable.parent_path().c_str(), &folder), 0);

	app_info byTeam;
	ASSERT_EQ(be_roster->GetRunningAppInfo(team_id(getpid()), &byTeam), B_OK);
	// MIME types are the same whatever their letters' case.
	app_info bySignature;
	ASSERT_EQ(be_roster->GetAppInfo("Application/X-Vnd.Frameloom-Roster-Test", &bySignature), B_OK);
	// Both lookups must describe the same application, with the signature spelled as it was
	// registered and not as it was asked for.
	for (const app_info* info : {&byTeam, &bySignature}) {
		EXPECT_STREQ(info->signature, kSignature);
		EXPECT_EQ(info->team, team_id(getpid()));
		// Run() has not started the looper.
		EXPECT_EQ(info->thread, -1);
		EXPECT_STREQ(info->ref.name, executable.filename().c_str());
		EXPECT_STREQ(info->ref.directory_path(), executable.parent_path().c_str());
		EXPECT_EQ(info->ref.device, folder.st_dev);
		EXPECT_EQ(info->ref.directory, folder.st_ino);
	}
}

TEST(RosterTest, OtherApplicationsAreNotKnown)
{
	BApplication app(kSignature);
	ASSERT_EQ(app.InitCheck(), B_OK);
	app_info info;
	EXPECT_EQ(be_roster->GetAppInfo("application/x-vnd.another", &info), B_ERROR);
	// Once an application exists, a foreign team gets B_BAD_TEAM_ID; with none, the first test
	// gets B_ERROR.
	EXPECT_EQ(be_roster->GetRunningAppInfo(team_id(getpid() + 1), &info), B_BAD_TEAM_ID);
	EXPECT_EQ(be_roster->GetAppInfo(nullptr, &info), B_BAD_VALUE);
	EXPECT_EQ(be_roster->GetAppInfo(kSignature, nullptr), B_BAD_VALUE);
	EXPECT_EQ(be_roster->GetRunningAppInfo(team_id(getpid()), nullptr), B_BAD_VALUE);
}

}  // namespace
