// The starting inputs of one fuzz target, made afresh by real code (pictures by the real
// encoders, messages built and flattened by BMessage) rather than kept as files. Each target
// has one source that defines MakeFuzzSeeds(); it is linked into the seed writer of the fuzzing
// build (tools/fuzz.sh puts its output into the campaign's corpus) and into the replay test.
//
// MakeFuzzSeeds() runs inside a GoogleTest test (the seed writer is one too), so it may use the
// test helpers and their assertions.
#ifndef FUZZ_SEEDS_H
#define FUZZ_SEEDS_H

#include <cstdint>
#include <string>
#include <vector>

struct FuzzSeed {
	// A file name: unique among the target's seeds, without a folder.
	std::string name;
	std::vector<uint8_t> bytes;
};

std::vector<FuzzSeed> MakeFuzzSeeds();

#endif
