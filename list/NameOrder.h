// NameOrder: the natural order of picture paths by their file names, as a person reads them:
// runs of digits compare as numbers (IMG_2 before IMG_10), the characters around them without
// case as the user's locale orders them, and the folders' names, compared the same way, break
// ties.
// Each path gets a sort key once (a byte string that compares as the order says), so that sorting
// 100,000 paths takes a fraction of a second.
#ifndef NAME_ORDER_H
#define NAME_ORDER_H

#include <SupportDefs.h>

#include <locale.h>

#include <string>
#include <vector>

class NameOrder {
public:
	// In the locale the environment names (LC_ALL, LC_COLLATE, LANG), or "C.UTF-8", or "C".
	NameOrder();
	~NameOrder();

	NameOrder(const NameOrder&) = delete;
	NameOrder& operator=(const NameOrder&) = delete;

	// The key of path: keys compare (as unsigned bytes) as their paths' names do.
	void MakeKey(const char* path, std::string& key) const;
	// The places of paths in their natural order: order[i] is the index in paths of the i-th;
	// paths with equal keys keep their order.
	status_t Order(const std::vector<const char*>& paths, std::vector<int32>& order) const;

private:
	void AppendKey(const char* start, const char* end, std::string& key) const;
	void AppendText(const char* start, const char* end, std::string& text) const;

	locale_t mLocale;
};

#endif
