// Fake layer modules for tests of the display list and of what draws through it: every kind
// of layer registers a row whose hooks record their calls and whose loads can be made to fail.
// A file's content may set its extent ("extent xmin xmax ymin ymax") and title ("title ...")
// on lines of their own.
#pragma once

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "layers/fdl.h"
#include "library/paths.h"

struct FakeLayerState {
  std::string title;
  bool hasExtent = false;
  WorldRect extent;
  bool geographic = false;
};

class FakeLayers {
 public:
  // Calls as "load name option=... info=0", "release name", "free name", "info name qv=1",
  // "draw name", "legend name 1", "projection name".
  static std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
  }
  // File names (without folders) whose load fails.
  static std::set<std::string>& Failing() {
    static std::set<std::string> failing;
    return failing;
  }
  // End-of-records offsets of object files by file name; 0 (no table) otherwise.
  static std::map<std::string, std::int64_t>& EndOfRecords() {
    static std::map<std::string, std::int64_t> offsets;
    return offsets;
  }
  // Draw answers 1 (interrupted) for these file names.
  static std::set<std::string>& Interrupting() {
    static std::set<std::string> names;
    return names;
  }
  static int& LiveStates() {
    static int n = 0;
    return n;
  }

  static void Register(std::initializer_list<FileType> types = {kFileSld, kFileGrx, kFileAsx,
                                                                kFileBob, kFileBlc, kFileBsy}) {
    for (FileType type : types) {
      FdlLayerType row;
      row.type = type;
      row.load = Load;
      row.release = Release;
      row.free = Free;
      row.info = Info;
      row.title = Title;
      row.extent = Extent;
      row.draw = Draw;
      row.geographic = Geographic;
      row.projectionChanged = ProjectionChanged;
      row.legendFollow = LegendFollow;
      row.ask = Ask;
      FdlRegisterLayerType(row);
    }
  }
  static void Reset() {
    Log().clear();
    Failing().clear();
    EndOfRecords().clear();
    Interrupting().clear();
  }
  static void UnregisterAll() {
    for (FileType type = 0; type < kFileTypeCount; ++type)
      if (type != kFileFdl) FdlUnregisterLayerType(type);
  }

 private:
  static std::string Name(const FdlEntry* entry) { return PathGetFileName(entry->path.c_str()); }

  static BOOL Load(HWND, FdlEntry* entry, LPCSTR optionText, BOOL infoOnly) {
    FdlInitEntry(entry);
    std::string name = Name(entry);
    Log().push_back("load " + name + " option=" + optionText + " info=" + std::to_string(infoOnly));
    if (Failing().count(name)) return FALSE;
    auto* state = new FakeLayerState;
    state->title = "Title of " + name;
    state->geographic = name.find("geo") != std::string::npos;
    std::string native;
    if (PathFindExisting(entry->path.c_str(), &native)) {
      std::ifstream in(native);
      std::string line;
      while (std::getline(in, line)) {
        if (line.rfind("title ", 0) == 0) state->title = line.substr(6);
        float v[4];
        if (std::sscanf(line.c_str(), "extent %g %g %g %g", &v[0], &v[1], &v[2], &v[3]) == 4) {
          state->hasExtent = true;
          state->extent = {v[0], v[1], v[2], v[3]};
        }
      }
    }
    entry->state = state;
    ++LiveStates();
    return TRUE;
  }
  static void FreeState(FdlEntry* entry) {
    if (!entry->state) return;
    delete static_cast<FakeLayerState*>(entry->state);
    entry->state = nullptr;
    --LiveStates();
  }
  static void Release(HWND, FdlEntry* entry) {
    Log().push_back("release " + Name(entry));
    FreeState(entry);
  }
  static void Free(FdlEntry* entry) {
    Log().push_back("free " + Name(entry));
    FreeState(entry);
  }
  static void Info(HWND, FdlEntry* entry, BOOL quickView) {
    Log().push_back("info " + Name(entry) + " qv=" + std::to_string(quickView));
  }
  static LPCSTR Title(const FdlEntry* entry) {
    return entry->state ? static_cast<FakeLayerState*>(entry->state)->title.c_str() : "";
  }
  static BOOL Extent(const FdlEntry* entry, WorldRect* extent) {
    auto* state = static_cast<FakeLayerState*>(entry->state);
    if (!state || !state->hasExtent) return FALSE;
    *extent = state->extent;
    return TRUE;
  }
  static int Draw(HDC, HWND, FdlEntry* entry) {
    Log().push_back("draw " + Name(entry));
    return Interrupting().count(Name(entry)) ? 1 : 0;
  }
  static int Geographic(const FdlEntry* entry, WorldRect* box) {
    auto* state = static_cast<FakeLayerState*>(entry->state);
    if (!state || !state->geographic) return 0;
    if (box) *box = state->extent;
    return 1;
  }
  static void ProjectionChanged(FdlEntry* entry) { Log().push_back("projection " + Name(entry)); }
  static void LegendFollow(HWND, FdlEntry* entry, BOOL shown) {
    Log().push_back("legend " + Name(entry) + " " + std::to_string(shown));
  }
  static std::int64_t Ask(FdlEntry* entry, FdlAsk what, long) {
    if (what == FdlAsk::EndOfRecords) {
      auto found = EndOfRecords().find(Name(entry));
      return found == EndOfRecords().end() ? 0 : found->second;
    }
    return 0;
  }
};
