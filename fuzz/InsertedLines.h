// What DDListView::InsertText makes of the first length bytes of a text, for the targets that
// check the picture list's entries: its non-empty lines, each up to its first NUL.
#ifndef INSERTED_LINES_H
#define INSERTED_LINES_H

#include <cstdint>
#include <string>
#include <vector>

inline std::vector<std::string> InsertedLines(const std::string& text, int64_t length)
{
	std::vector<std::string> lines;
	if (length <= 0)
		return lines;
	const std::string read = text.substr(0, size_t(length));
	size_t start = 0;
	while (start < read.size()) {
		size_t end = read.find('\n', start);
		if (end == std::string::npos)
			end = read.size();
		if (end > start) {
			const std::string line = read.substr(start, end - start);
			lines.push_back(line.substr(0, line.find('\0')));
		}
		start = end + 1;
	}
	return lines;
}

#endif
