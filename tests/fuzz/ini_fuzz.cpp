// INI description files with "@" chains: the input is a.ini, then "=====" and b.ini, then
// c.ini, which "@" entries may name. Every key of every section is read through the chains,
// into a roomy buffer and a small one, and literally.
#include <cstring>
#include <string>
#include <vector>

#include "library/ini.h"
#include "platform/profile.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr int kMostNames = 64;  // keeps one input's work bounded

std::vector<std::string> Names(const char* list) {
  std::vector<std::string> names;
  for (const char* p = list; *p && names.size() < kMostNames; p += std::strlen(p) + 1)
    names.push_back(p);
  return names;
}

void ReadEntry(const std::string& section, const char* key, const std::string& file) {
  char big[1024], small[8];
  IniReadString(section.c_str(), key, big, sizeof big, file.c_str());
  FuzzCheck(std::strlen(big) < sizeof big, "entry within its buffer");
  IniReadString(section.c_str(), key, small, sizeof small, file.c_str());
  FuzzCheck(std::strlen(small) < sizeof small, "entry within a small buffer");
  IniReadString(section.c_str(), key, big, -int(sizeof big), file.c_str());
  GetPrivateProfileInt(section.c_str(), key, -1, file.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzNewInput();
  auto parts = FuzzSplit(data, size, 3);
  const char* names[] = {"a.ini", "b.ini", "c.ini"};
  std::string file;
  for (size_t i = 0; i < 3; ++i) {
    std::string path = FuzzWrite(names[i], i < parts.size() ? parts[i] : std::string_view());
    if (i == 0) file = path;
  }
  std::vector<char> sections(4096);
  GetPrivateProfileString(nullptr, nullptr, "", sections.data(), DWORD(sections.size()),
                          file.c_str());
  for (const std::string& section : Names(sections.data())) {
    IniKeyList keys;
    for (const std::string& key : Names(IniReadSectionKeys(&keys, section.c_str(), file.c_str())))
      ReadEntry(section, key.c_str(), file);
    ReadEntry(section, "absent", file);  // found through the section's "@", if anywhere
    IniKeyListClear(&keys);
  }
  return 0;
}
