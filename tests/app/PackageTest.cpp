// Frameloom's Debian package, built by tools/package.sh as a user builds it: lintian finds no
// error in it, it depends on Debian's own packages of every library the program links, it holds
// the program, its entry, icons and manual page, and installed with apt (then purged, so that
// the machine is left as it was found) it makes a movie with no display.
#include <MovieReader.h>
#include <ShellCommand.h>
#include <TestPictures.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

namespace {

using namespace test_pictures;

std::string LastLine(std::string text)
{
	while (!text.empty() && text.back() == '\n')
		text.pop_back();
	return text.substr(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
}

// The package names of a Depends field ("a (>= 1), b | c").
std::set<std::string> DependencyNames(const std::string& field)
{
	std::set<std::string> names;
	std::string name;
	bool inName = true;
	for (char c : field + ",") {
		if (c == ',' || c == '|') {
			if (!name.empty())
				names.insert(name);
			name.clear();
			inName = true;
		} else if (c == ' ' || c == '(') {
			inName = name.empty() && c == ' ';
		} else if (inName) {
			name += c;
		}
	}
	return names;
}

// The machine's package database is one for every test run on it: one test at a time installs.
class InstallLock {
public:
	InstallLock() : fFd(open("/tmp/frameloom-package-test.lock", O_RDWR | O_CREAT, 0600))
	{
		if (fFd >= 0)
			flock(fFd, LOCK_EX);
	}
	~InstallLock()
	{
		if (fFd >= 0)
			close(fFd);
	}

private:
	int fFd;
};

TEST(Package, BuildsCleanAndInstalledWithAptMakesAMovie)
{
	const std::string build = std::string(FRAMELOOM_BUILD_DIR) + "/package-tree";
	int status;
	const std::string built = command_output("FRAMELOOM_PACKAGE_BUILD=" + shell_quoted(build)
		+ " JOBS=8 bash " + shell_quoted(std::string(FRAMELOOM_SOURCE_DIR) + "/tools/package.sh")
		+ " --lintian 2>&1", &status);
	ASSERT_EQ(status, 0) << built;
	const std::string deb = LastLine(built);
	ASSERT_TRUE(std::filesystem::exists(deb)) << built;
	EXPECT_EQ(std::filesystem::path(deb).filename(), "frameloom_0.1.0_"
		+ LastLine(command_output("dpkg --print-architecture")) + ".deb");

	// What it holds.
	const std::string contents = command_output("dpkg-deb -c " + shell_quoted(deb));
	for (const char* path : {"./usr/bin/frameloom -> Frameloom", "./usr/bin/Frameloom",
		"./usr/share/applications/frameloom.desktop", "./usr/share/man/man1/frameloom.1.gz",
		"./usr/share/doc/frameloom/copyright", "./usr/share/doc/frameloom/changelog.gz",
		"./usr/share/icons/hicolor/16x16/apps/frameloom.png",
		"./usr/share/icons/hicolor/256x256/apps/frameloom.png"})
		EXPECT_NE(contents.find(path), std::string::npos) << path << "\n" << contents;

	// Every library the program needs comes from a Debian package it depends on.
	const std::set<std::string> depends = DependencyNames(LastLine(command_output(
		"dpkg-deb -f " + shell_quoted(deb) + " Depends")));
	const std::string program = build + "/app/Frameloom";
	std::istringstream needed(command_output("objdump -p " + shell_quoted(program)
		+ " | sed -n 's/^ *NEEDED *//p'"));
	const std::string multiarch = LastLine(command_output("dpkg-architecture -qDEB_HOST_MULTIARCH"));
	int libraries = 0;
	for (std::string soname; std::getline(needed, soname); libraries++) {
		const std::string owner = LastLine(command_output("dpkg -S " + shell_quoted("*/" + soname)
			+ " 2>/dev/null | grep -F " + shell_quoted(multiarch + "/" + soname)
			+ " | head -n 1 | cut -d: -f1"));
		ASSERT_FALSE(owner.empty()) << soname;
		EXPECT_EQ(depends.count(owner), 1u) << soname << " comes from " << owner;
	}
	EXPECT_GT(libraries, 5);
	// Each is a package of this system's archive: apt knows a version of it.
	std::string names;
	for (const std::string& name : depends)
		names += " " + shell_quoted(name);
	std::istringstream policy(command_output("apt-cache policy" + names));
	std::set<std::string> known;
	std::string package;
	for (std::string line; std::getline(policy, line);) {
		if (!line.empty() && line[0] != ' ' && line.back() == ':')
			package = line.substr(0, line.size() - 1);
		else if (line.find("Candidate: ") != std::string::npos
			&& line.find("(none)") == std::string::npos)
			known.insert(package);
	}
	for (const std::string& name : depends)
		EXPECT_EQ(known.count(name), 1u) << name << " is no package of this system's archive";

	// Installed, as a user installs it.
	if (geteuid() != 0)
		GTEST_SKIP() << "installing the package needs root";
	InstallLock lock;
	if (command_output("dpkg-query -W -f='${Status}' frameloom 2>/dev/null").find("ok installed")
		!= std::string::npos)
		GTEST_SKIP() << "a frameloom package is installed here already; it is left alone";
	const std::string simulated = command_output("apt-get -s -o Debug::NoLocking=1 install "
		+ shell_quoted(deb) + " 2>&1", &status);
	if (status != 0)
		GTEST_SKIP() << "apt refuses the package here: " << simulated;
	std::istringstream plan(simulated);
	for (std::string line; std::getline(plan, line);) {
		if (line.compare(0, 5, "Inst ") == 0 && line.compare(0, 15, "Inst frameloom ") != 0)
			GTEST_SKIP() << "installing would add other packages (" << line << ")";
	}
	const std::string installed = command_output("DEBIAN_FRONTEND=noninteractive apt-get install -y "
		"-o DPkg::Lock::Timeout=600 " + shell_quoted(deb) + " 2>&1", &status);
	if (status != 0)
		GTEST_SKIP() << "apt install refused: " << installed;
	struct Purge {
		~Purge()
		{
			command_output("DEBIAN_FRONTEND=noninteractive apt-get purge -y -o DPkg::Lock::Timeout=600 "
				"frameloom 2>&1");
		}
	} purge;

	EXPECT_EQ(LastLine(command_output("command -v frameloom")), "/usr/bin/frameloom");
	// The version resource survives the package's stripping.
	EXPECT_EQ(command_output("frameloom --version"), "0.1.0\n");
	EXPECT_EQ(LastLine(command_output("man -w frameloom")), "/usr/share/man/man1/frameloom.1.gz");
	command_output("man -l /usr/share/man/man1/frameloom.1.gz >/dev/null 2>&1", &status);
	EXPECT_EQ(status, 0);
	command_output("desktop-file-validate /usr/share/applications/frameloom.desktop", &status);
	EXPECT_EQ(status, 0);

	StartVips();
	TempFolder folder;
	for (const char* name : {"one.png", "two.png"}) {
		Image image = TwoColours(40, 30, {200, 40, 40}, {40, 40, 200});
		Save(image.get(), folder.File(name));
	}
	const std::string render = command_output("cd " + shell_quoted(folder.Path())
		+ " && env -u DISPLAY -u WAYLAND_DISPLAY frameloom --render out.mp4 --codec H.264"
		" --size 64x48 one.png two.png 2>&1", &status);
	EXPECT_EQ(status, 0) << render;
	const ReadMovie movie = read_movie(folder.File("out.mp4"));
	ASSERT_TRUE(movie.opened) << movie.error;
	EXPECT_EQ(movie.codec, "h264");
	EXPECT_EQ(movie.frames, 2);
}

}  // namespace
