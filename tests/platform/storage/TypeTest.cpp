// "BEOS:TYPE" of real files whose type is told from their content.
#include <Entry.h>
#include <File.h>
#include <Path.h>
#include <TypeConstants.h>

#include "AttrSupport.h"
#include "TempFolder.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

class TypeTest : public TempFolder {
protected:
	explicit TypeTest(Place place = Place::kTemporary) : TempFolder(place) {}

	// A real picture written by ImageMagick; empty when it cannot be made.
	std::string MakePicture(const std::string& name)
	{
		const std::string path = At(name);
		const std::string command = "convert -size 16x9 gradient:'#3366cc-#ffcc00' '" + path
			+ "' 2>/dev/null";
		if (system(command.c_str()) != 0 || !std::filesystem::exists(path))
			return "";
		return path;
	}
};

// The type the way a drop handler reads it: at most 255 bytes as B_STRING_TYPE, up to the first
// NUL; "<status>" when the read fails or yields nothing.
std::string TypeOf(const std::string& path)
{
	BFile file(path.c_str(), B_READ_ONLY);
	if (file.InitCheck() != B_OK)
		return "<cannot open>";
	char buffer[256] = {};
	ssize_t got = file.ReadAttr("BEOS:TYPE", B_STRING_TYPE, 0, buffer, 255);
	if (got <= 0)
		return std::string("<").append(strerror(int(got))).append(">");
	return std::string(buffer, strnlen(buffer, size_t(got)));
}

const std::string kNone = "<" + std::string(strerror(B_ENTRY_NOT_FOUND)) + ">";

TEST_F(TypeTest, TypeIsToldFromTheContentOfRealFiles)
{
	const std::string png = MakePicture("picture.png");
	const std::string jpeg = MakePicture("photo.jpg");
	if (png.empty() || jpeg.empty())
		GTEST_SKIP() << "ImageMagick's convert cannot make the test pictures";
	// The name says nothing: the content decides.
	std::filesystem::rename(png, At("picture-without-extension"));
	std::string noise(4096, '\0');
	std::mt19937 random(7);
	for (char& byte : noise)
		byte = char(random());

	struct Case {
		std::string path;
		std::string type;
	};
	const Case cases[] = {
		{At("picture-without-extension"), "image/png"},
		{jpeg, "image/jpeg"},
		{MakeFile("list.txt", At("a.png") + "\n" + At("b.jpg") + "\n/boot/home/c.gif\n"),
			"text/plain"},
		{MakeFile("one line", "/tmp/only.png"), "text/plain"},
		{MakeFile("empty.png"), kNone},
		{MakeFile("noise.png", noise), kNone},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(TypeOf(c.path), c.type) << c.path;
		BNode node(c.path.c_str());
		attr_info info;
		if (c.type == kNone) {
			EXPECT_EQ(node.GetAttrInfo("BEOS:TYPE", &info), B_ENTRY_NOT_FOUND) << c.path;
		} else {
			ASSERT_EQ(node.GetAttrInfo("BEOS:TYPE", &info), B_OK) << c.path;
			EXPECT_EQ(info.type, uint32(B_MIME_STRING_TYPE));
			EXPECT_EQ(info.size, off_t(c.type.size() + 1)) << "the type is NUL-terminated";
		}
		// The listing agrees.
		bool listed = false;
		char name[B_ATTR_NAME_LENGTH];
		while (node.GetNextAttrName(name) == B_OK)
			listed = listed || strcmp(name, "BEOS:TYPE") == 0;
		EXPECT_EQ(listed, c.type != kNone) << c.path;
	}
}

// One set of objects reused for every dropped ref, the way the picture list handles a drop:
// open read-only, read the type, then either read a text file whole or take the entry's path
// without following links. A failure on one ref must not leak into the next.
TEST_F(TypeTest, ReusedObjectsTellEachDroppedFileApart)
{
	const std::string png = MakePicture("picture.png");
	if (png.empty())
		GTEST_SKIP() << "ImageMagick's convert cannot make the test picture";
	const std::string list = MakeFile("list.txt", "/x.png\n/y.png\n");
	MakeLink("link-to-picture", "picture.png");
	MakeLink("dangling", "nowhere.png");
	MakeFolder("folder");
	MakeFile("untyped", "");

	struct Case {
		std::string path;
		std::string outcome;
	};
	const Case cases[] = {
		{png, "path " + png},
		{At("dangling"), "skipped"},
		{list, "text /x.png\n/y.png\n"},
		{At("folder"), "skipped"},
		{At("link-to-picture"), "path " + At("link-to-picture")},
		{At("untyped"), "skipped"},
		{list, "text /x.png\n/y.png\n"},
	};
	entry_ref ref;
	BEntry entry;
	BPath path;
	BFile file;
	for (const Case& c : cases) {
		ASSERT_EQ(get_ref_for_path(c.path.c_str(), &ref), B_OK) << c.path;
		std::string outcome = "skipped";
		char type[256] = {};
		if (file.SetTo(&ref, B_READ_ONLY) == B_OK
			&& file.ReadAttr("BEOS:TYPE", B_STRING_TYPE, 0, type, 255) > 0) {
			off_t size = 0;
			if (strcmp(type, "text/plain") == 0) {
				if (file.GetSize(&size) == B_OK) {
					std::string text(size_t(size), '\0');
					if (file.Read(text.data(), text.size()) == ssize_t(size))
						outcome = "text " + text;
				}
			} else if (entry.SetTo(&ref, false) == B_OK && entry.GetPath(&path) == B_OK
				&& path.Path() != nullptr) {
				outcome = "path " + std::string(path.Path());
			}
		}
		EXPECT_EQ(outcome, c.outcome) << c.path;
	}
}

TEST_F(TypeTest, LookingUpTheTypeDoesNotMoveTheFilePosition)
{
	BFile file(MakeFile("list.txt", "/a.png\n/b.png\n").c_str(), B_READ_ONLY);
	char buffer[8];
	ASSERT_EQ(file.Read(buffer, 7), 7);
	ASSERT_EQ(TypeOf(At("list.txt")), "text/plain");
	char type[32];
	EXPECT_GT(file.ReadAttr("BEOS:TYPE", B_STRING_TYPE, 0, type, sizeof(type)), 0);
	EXPECT_EQ(file.Position(), 7);

	// A file open only for writing has its type all the same.
	BFile writer(At("list.txt").c_str(), B_WRITE_ONLY | B_OPEN_AT_END);
	ASSERT_EQ(writer.InitCheck(), B_OK);
	ASSERT_EQ(writer.ReadAttr("BEOS:TYPE", B_STRING_TYPE, 0, type, sizeof(type)), 11);
	EXPECT_STREQ(type, "text/plain");
}

TEST_F(TypeTest, NodesThatAreNotRegularFilesHaveNoToldType)
{
	ASSERT_EQ(mkfifo(At("fifo").c_str(), 0600), 0);
	MakeFolder("folder");
	for (const char* name : {"fifo", "folder"}) {
		BNode node(At(name).c_str());
		ASSERT_EQ(node.InitCheck(), B_OK) << name;
		char type[32];
		EXPECT_EQ(node.ReadAttr("BEOS:TYPE", B_STRING_TYPE, 0, type, sizeof(type)),
			B_ENTRY_NOT_FOUND) << name;
	}
}

// A stored type is an extended attribute: on the disk.
class StoredTypeTest : public TypeTest {
protected:
	StoredTypeTest() : TypeTest(Place::kBuildTree) {}
};

TEST_F(StoredTypeTest, StoredTypeWinsOverTheContent)
{
	if (const std::string problem = attr_support_problem(Root()); !problem.empty())
		GTEST_SKIP() << problem;
	const std::string path = MakeFile("list.txt", "/a.png\n");
	{
		BNode node(path.c_str());
		ASSERT_EQ(node.WriteAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0, "image/x-custom", 15), 15);
	}
	EXPECT_EQ(TypeOf(path), "image/x-custom");
	BNode node(path.c_str());
	ASSERT_EQ(node.RemoveAttr("BEOS:TYPE"), B_OK);
	EXPECT_EQ(TypeOf(path), "text/plain");
	// The told type is not stored, so there is nothing to remove.
	EXPECT_EQ(node.RemoveAttr("BEOS:TYPE"), B_ENTRY_NOT_FOUND);
}

TEST_F(TypeTest, TypesCanBeLookedUpFromManyThreadsAtOnce)
{
	const std::string png = MakePicture("picture.png");
	if (png.empty())
		GTEST_SKIP() << "ImageMagick's convert cannot make the test picture";
	const std::string text = MakeFile("list.txt", png + "\n");
	std::atomic<int> wrong = 0;
	std::vector<std::thread> threads;
	for (int t = 0; t < 8; t++) {
		threads.emplace_back([&, t] {
			for (int i = 0; i < 40; i++) {
				bool picture = (i + t) % 2 == 0;
				if (TypeOf(picture ? png : text) != (picture ? "image/png" : "text/plain"))
					wrong++;
			}
		});
	}
	for (std::thread& thread : threads)
		thread.join();
	EXPECT_EQ(wrong, 0);
}

}  // namespace
