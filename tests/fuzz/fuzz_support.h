// What the fuzz targets share: the platform started offscreen once, message boxes answered
// without a word (a damaged input is expected to say so), a scratch folder for the readers
// that take a path, and a way to cut one input into several files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Called at the start of each input: forgets the boxes seen so far.
void FuzzNewInput();

// The scratch folder of this process (made at start, removed at exit).
const std::string& FuzzFolder();

// Writes the bytes to the named file in the scratch folder; returns its path.
std::string FuzzWrite(const std::string& name, std::string_view bytes);

// The input cut at each line "=====" (so a seed can hold a table and its memo file, or an
// INI file and the files it names); at most `most` parts, the last one taking the rest.
std::vector<std::string_view> FuzzSplit(const std::uint8_t* data, std::size_t size,
                                        std::size_t most);

// Stops the fuzzer with a report when a property that must hold does not.
void FuzzCheck(bool holds, const char* what);
