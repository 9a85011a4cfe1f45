// The build's samples: compiles the sample survey's text into demo.sld with the compiler's
// core, and makes profiles.sld, the same data with the field's profile map stored on. Any stop,
// warning or message box fails the build with its text.
//
// Usage: build_samples samples-folder (demo.lxf is read from it)
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/msgbox.h"
#include "survey_lines/lxf.h"
#include "survey_lines/sld.h"

namespace {

int g_failures = 0;

void Fail(LPCSTR caption, const std::string& text) {
  std::fprintf(stderr, "build_samples: %s: %s\n", caption, text.c_str());
  ++g_failures;
}

int FailBox(HWND, LPCSTR text, LPCSTR caption, UINT style) {
  Fail(caption, text);
  return (style & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
}

bool Compile(const std::string& input, const std::string& output) {
  LxfSink sink;
  sink.stop = Fail;
  sink.warn = Fail;
  sink.show = [](int, const std::string&) {};
  sink.poll = [](long long) { return TRUE; };
  LxfResult result;
  return LxfCompileCore(input.c_str(), output.c_str(), sink, &result) && g_failures == 0;
}

// The field (the first variable of class M) drawn as a profile map, level at each line's mean.
bool StoreProfileMapOn(const std::string& path) {
  SldFile file;
  if (!SldFileOpen(&file, nullptr, path.c_str(), nullptr)) return false;
  bool found = false;
  for (std::size_t k = 2; k < file.variables.size() && !found; ++k) {
    SldVariable& v = file.variables[k];
    if (v.dataClass != kSldClassM) continue;
    v.drawn = 1;
    v.profileLevel = -12345.0f;
    v.profileScale = (v.range.max - v.range.min) / 2;
    found = true;
  }
  if (!found) Fail(path.c_str(), "no variable of class M");
  const bool saved = found && SldFileSaveAttributes(&file);
  SldFileClose(&file);
  return saved && g_failures == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: build_samples samples-folder\n");
    return 2;
  }
  MessageBoxSetTestHook(FailBox);
  const std::filesystem::path folder = argv[1];
  const std::string demo = (folder / "demo.sld").string();
  const std::string profiles = (folder / "profiles.sld").string();
  if (!Compile((folder / "demo.lxf").string(), demo)) return 1;
  std::error_code error;
  std::filesystem::copy_file(demo, profiles, std::filesystem::copy_options::overwrite_existing,
                             error);
  if (error) {
    Fail(profiles.c_str(), error.message());
    return 1;
  }
  return StoreProfileMapOn(profiles) ? 0 : 1;
}
