/*
 * Walks the folders one after another into a single list and sorts it at the end, so the order
 * doesn't hang on how a directory is read.
 */
#include "BenchFiles.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

std::vector<std::string> bench_files_under(const std::vector<std::string>& folders,
	const std::vector<std::string>& extensions)
{
	std::vector<std::string> found;
	for (const std::string& folder : folders) {
		std::error_code error;
		// An error on opening or advancing ends this folder's walk only; paths already found stay.
		for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
			 !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
			std::string extension = it->path().extension().string();
			std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
			if (it->is_regular_file()
				&& std::find(extensions.begin(), extensions.end(), extension) != extensions.end())
				found.push_back(it->path().string());
		}
	}
	std::sort(found.begin(), found.end());
	return found;
}
