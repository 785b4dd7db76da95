// The pictures a benchmark takes: files found under folders by their name's extension.
#ifndef BENCH_FILES_H
#define BENCH_FILES_H

#include <string>
#include <vector>

// The regular files under folders (and their subfolders) whose extension is one of extensions
// (lower case, with the dot; the files' own in any case), sorted by path.
std::vector<std::string> bench_files_under(const std::vector<std::string>& folders,
	const std::vector<std::string>& extensions);

#endif
