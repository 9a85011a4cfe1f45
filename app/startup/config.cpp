// The settings block: its file form, its file, and the options that override it for a run.
#include "app/startup/config.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "library/files.h"
#include "library/msg.h"
#include "library/paths.h"
#include "library/strings.h"
#include "platform/gdi.h"
#include "platform/msgbox.h"
#include "platform/profile.h"

namespace {

// Keeps the program's settings in one live block and moves them to and from a binary file of fixed
// size. ConfigRead sets defaults and replaces them only with a file of the right size whose values
// pass the checks. ConfigWrite lays the parts changed in this run over what the file holds at that
// moment. Options that hold for one run change the live block and are noted in g_run, so that
// saving can put the file's value back. ConfigRead resets those notes, so such options must be
// applied after it.
constexpr COLORREF kBlack = 0x00000000;
constexpr COLORREF kWhite = 0x00FFFFFF;
constexpr const char* kSaveCaption = "General drawing attributes have changed";
constexpr const char* kFileCaption = "Kestrov configuration file";

// Filled during static initialization, so the block holds usable defaults even if ConfigRead is
// not called.
ConfigBlock g_config = [] {
  ConfigBlock block;
  ConfigSetDefaults(&block);
  return block;
}();

// What the file held at start (or the defaults), and the values options set for this run only.
struct RunOverrides {
  // Copies the live block, so g_run has to stay below g_config: objects of one file are
  // initialized in the order they stand.
  ConfigBlock stored = g_config;
  bool background = false;
  COLORREF backgroundValue = 0;
  bool grid = false;
  SHORT gridValue = 0;
} g_run;

ConfigBlock* Target(ConfigBlock* block) { return block ? block : &g_config; }

// This list defines the map part. CopyProfilePart treats every field absent from it as profile, so
// a new map setting must be added here, or saving the profile would carry it along.
void CopyMapPart(const ConfigBlock& from, ConfigBlock* to) {
  to->monitorScaleX = from.monitorScaleX;
  to->monitorScaleY = from.monitorScaleY;
  to->mapBackground = from.mapBackground;
  to->referenceGrid = from.referenceGrid;
  to->gridLine = from.gridLine;
  to->gridCentralMeridian = from.gridCentralMeridian;
  to->unusedBrush = from.unusedBrush;
  to->mapZoomCursor = from.mapZoomCursor;
  to->mapPanCursor = from.mapPanCursor;
}

void CopyProfilePart(const ConfigBlock& from, ConfigBlock* to) {
  // The target's map part is set aside, the whole block is copied over, and the map part is laid
  // back with its changed flag.
  ConfigBlock keep = *to;
  *to = from;
  CopyMapPart(keep, to);
  to->mapChanged = keep.mapChanged;
}

// The calibration gives at least 0.5 and at most half the target's width in pixels.
bool ValidFactor(float f) { return std::isfinite(f) && f > 1e-3f && f < 1e4f; }

// Only the low 16 bits are judged, as a signed number: 0xFFFF reads as -1 and is refused.
bool ValidPen(const PenRecord& pen) {
  std::int16_t style = std::int16_t(pen.style & 0xFFFF);
  return style >= PS_SOLID && style <= PS_INSIDEFRAME;
}

}  // namespace

ConfigBlock& Config() { return g_config; }

void ConfigSetDefaults(ConfigBlock* block) {
  *block = ConfigBlock{};
  // The plain values come from ConfigBlock's own initializers; only pens and brushes are set here.
  SetPenRecord(&block->gridLine, kBlack, PS_DOT);
  SetPenRecord(&block->gridCentralMeridian, kBlack, PS_DOT);
  SetBrushRecord(&block->unusedBrush, kBlack);
  SetPenRecord(&block->mapZoomCursor, kWhite, PS_SOLID);
  SetPenRecord(&block->mapPanCursor, kWhite, PS_DOT);
  SetPenRecord(&block->axisLine, kBlack, PS_SOLID);
  SetPenRecord(&block->axisZeroLine, kBlack, PS_DOT);
  for (BrushRecord* text : {&block->axisTitles, &block->axisNumbers, &block->topTitles,
                            &block->bottomTitles, &block->directionArrow})
    SetBrushRecord(text, kBlack);
  SetPenRecord(&block->profileZoomCursor, kWhite, PS_SOLID);
  SetPenRecord(&block->profilePanCursor, kWhite, PS_DOT);
}

// The order of these writes is the file's format. ConfigDecode must read the same fields in the
// same order and widths, and a change on one side alone shifts everything after it.
void ConfigEncode(const ConfigBlock& b, BYTE* out) {
  ByteWriter w(out, kConfigBlockSize);
  w.F32(b.monitorScaleX)
      .F32(b.monitorScaleY)
      .I16(b.mapChanged)
      .U32(b.mapBackground)
      .I16(b.referenceGrid);
  PenRecordEncode(b.gridLine, w);
  PenRecordEncode(b.gridCentralMeridian, w);
  BrushRecordEncode(b.unusedBrush, w);
  PenRecordEncode(b.mapZoomCursor, w);
  PenRecordEncode(b.mapPanCursor, w);
  w.I16(b.profileChanged).U32(b.profileBackground);
  PenRecordEncode(b.axisLine, w);
  PenRecordEncode(b.axisZeroLine, w);
  for (const BrushRecord* text :
       {&b.axisTitles, &b.axisNumbers, &b.topTitles, &b.bottomTitles, &b.directionArrow})
    BrushRecordEncode(*text, w);
  PenRecordEncode(b.profileZoomCursor, w);
  PenRecordEncode(b.profilePanCursor, w);
}

bool ConfigDecode(const BYTE* in, ConfigBlock* block, std::string* problem) {
  // Decoded into a local block, so the caller's block is untouched when a check fails. ConfigWrite
  // relies on this.
  ConfigBlock b;
  ByteReader r(in, kConfigBlockSize);
  b.monitorScaleX = r.F32();
  b.monitorScaleY = r.F32();
  b.mapChanged = r.I16();
  b.mapBackground = r.U32();
  b.referenceGrid = r.I16();
  b.gridLine = PenRecordDecode(r);
  b.gridCentralMeridian = PenRecordDecode(r);
  b.unusedBrush = BrushRecordDecode(r);
  b.mapZoomCursor = PenRecordDecode(r);
  b.mapPanCursor = PenRecordDecode(r);
  b.profileChanged = r.I16();
  b.profileBackground = r.U32();
  b.axisLine = PenRecordDecode(r);
  b.axisZeroLine = PenRecordDecode(r);
  for (BrushRecord* text :
       {&b.axisTitles, &b.axisNumbers, &b.topTitles, &b.bottomTitles, &b.directionArrow})
    *text = BrushRecordDecode(r);
  b.profileZoomCursor = PenRecordDecode(r);
  b.profilePanCursor = PenRecordDecode(r);
  std::string bad;
  char text[80];
  if (!ValidFactor(b.monitorScaleX) || !ValidFactor(b.monitorScaleY)) {
    std::snprintf(text, sizeof text, "monitor scale factors %g, %g", double(b.monitorScaleX),
                  double(b.monitorScaleY));
    bad = text;
  } else if (b.referenceGrid != 0 && b.referenceGrid != 1) {
    std::snprintf(text, sizeof text, "reference grid switch %d", int(b.referenceGrid));
    bad = text;
  }
  const PenRecord* pens[] = {
      &b.gridLine, &b.gridCentralMeridian, &b.mapZoomCursor,     &b.mapPanCursor,
      &b.axisLine, &b.axisZeroLine,        &b.profileZoomCursor, &b.profilePanCursor};
  for (const PenRecord* pen : pens) {
    // Only the first fault found is kept for the message.
    if (bad.empty() && !ValidPen(*pen)) {
      std::snprintf(text, sizeof text, "pen style %ld", long(pen->style));
      bad = text;
    }
  }
  if (!bad.empty()) {
    if (problem) *problem = bad;
    return false;
  }
  *block = b;
  return true;
}

// The "Windows directory" of the platform: the user's configuration folder.
std::string ConfigGetDirectory() {
  char folder[MAX_PATH];
  UINT length = GetWindowsDirectory(folder, sizeof folder);
  // For a buffer that is too small, GetWindowsDirectory returns the size it needs, so a length not
  // below the buffer's size means there is no usable name. The result is then empty.
  return length > 0 && length < sizeof folder ? std::string(folder, length) : std::string();
}

LPSTR ConfigGetPath(LPSTR buffer, int size) {
  std::string dir = ConfigGetDirectory();
  // The folder keeps its letter case: lower-casing it would name another folder here.
  std::string path = dir + "/" + kConfigFileName;
  // The size must leave room for the terminator: a path of 30 characters needs 31. The test for a
  // size of 0 or less comes before the cast, which would turn a negative one into a huge number.
  if (dir.empty() || size <= 0 || path.size() + 1 > size_t(size)) return nullptr;
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return buffer;
}

namespace {

// The block as the file holds it; false when the file is absent or not a sound block.
bool ReadFileBlock(LPCSTR path, ConfigBlock* block, std::string* problem) {
  FILE* in = std::fopen(path, "rb");
  if (!in) return false;
  BYTE bytes[kConfigBlockSize];
  size_t got = std::fread(bytes, 1, sizeof bytes, in);
  std::fclose(in);
  // The problem text is set only by a full block that fails its checks. An absent or short file
  // returns false and leaves it empty.
  return got == sizeof bytes && ConfigDecode(bytes, block, problem);
}

// A file of another size is not a settings block: it is kept beside as "<name>.bad" (replacing
// an older one) so that the defaults can be saved without destroying what the user had.
void MoveAside(LPCSTR path, long long size) {
  std::string found;
  if (!PathFindExisting(path, &found)) found = path;
  std::string aside = std::string(path) + ".bad";
  std::error_code error;
  // This form of rename reports through the error code instead of throwing, so a failed move ends
  // in a warning.
  std::filesystem::rename(found, aside, error);
  if (error)
    MsgWarning(kFileCaption,
               "The settings file '%s' has %lld bytes, not %d, and cannot be moved aside (%s).\n"
               "The defaults are used.",
               path, size, int(kConfigBlockSize), error.message().c_str());
  else
    MsgWarning(kFileCaption,
               "The settings file '%s' has %lld bytes, not %d: it is not a settings file of this "
               "program.\nIt has been moved to '%s' and the defaults are used.",
               path, size, int(kConfigBlockSize), aside.c_str());
}

// The live block with the run-only values taken back to what was read.
ConfigBlock WithoutRunOverrides(const ConfigBlock& live) {
  // Say the file has grid 1 and an option set 0. While the live value is still 0, 1 is saved. Once
  // the user has changed it, it no longer equals the option's value and is saved as it stands.
  ConfigBlock out = live;
  if (g_run.background && live.mapBackground == g_run.backgroundValue)
    out.mapBackground = g_run.stored.mapBackground;
  if (g_run.grid && live.referenceGrid == g_run.gridValue)
    out.referenceGrid = g_run.stored.referenceGrid;
  return out;
}

}  // namespace

BOOL ConfigRead(ConfigBlock* block) {
  ConfigBlock* b = Target(block);
  // Defaults come first, so every early return below leaves a complete block.
  ConfigSetDefaults(b);
  g_run = RunOverrides{*b};
  char path[MAX_PATH];
  if (!ConfigGetPath(path, sizeof path)) return FALSE;
  long long size = FileGetSize(path);
  // No file is the normal state before the first save, so nothing is said.
  if (size < 0) return FALSE;
  if (size != kConfigBlockSize) {
    MoveAside(path, size);
    return FALSE;
  }
  std::string problem;
  ConfigBlock read;
  if (!ReadFileBlock(path, &read, &problem)) {
    // An empty text means the file could not be read in full, and the defaults are then used
    // without a warning.
    if (!problem.empty())
      MsgWarning(kFileCaption, "The settings in '%s' are damaged (%s).\nThe defaults are used.",
                 path, problem.c_str());
    return FALSE;
  }
  *b = read;
  // The file keeps the flags as they were when it was saved, while here they must mean changed in
  // this run. Cleared before the copy to g_run.stored, so that it holds them cleared too.
  b->mapChanged = b->profileChanged = 0;
  g_run.stored = *b;
  return TRUE;
}

BOOL ConfigWrite(ConfigBlock* block) {
  ConfigBlock* b = Target(block);
  char path[MAX_PATH];
  if (!ConfigGetPath(path, sizeof path)) return FALSE;
  ConfigBlock live = WithoutRunOverrides(*b);
  // Parts this run did not change keep what the file holds, which another copy may have saved.
  ConfigBlock out = live;
  bool some = b->mapChanged || b->profileChanged;
  // When nothing is flagged, or the file cannot be read, out is still the whole live block and is
  // written as such.
  if (some && ReadFileBlock(path, &out, nullptr)) {
    // With only the map changed, the profile part written is the one just read from the file, and
    // the other way round.
    if (b->mapChanged) CopyMapPart(live, &out);
    if (b->profileChanged) CopyProfilePart(live, &out);
  }
  out.mapChanged = b->mapChanged;
  out.profileChanged = b->profileChanged;
  BYTE bytes[kConfigBlockSize];
  ConfigEncode(out, bytes);
  std::error_code error;
  // The error is not looked at: if the folder cannot be made, the write below fails and is
  // reported.
  std::filesystem::create_directories(ConfigGetDirectory(), error);
  if (!FileReplaceSafely(
          path, [&](FILE* f) { return std::fwrite(bytes, 1, sizeof bytes, f) == sizeof bytes; })) {
    FileReportWriteError(path, "config", 1);
    return FALSE;
  }
  // Only after a successful write, so that a failed save still counts as unsaved.
  b->mapChanged = b->profileChanged = 0;
  // From now on these are the file's values, and a later save puts them back in place of an
  // option's.
  g_run.stored = out;
  MsgBoxF(nullptr, "Kestrov configuration file updated", MB_OK | MB_ICONINFORMATION, "%s", path);
  return TRUE;
}

BOOL ConfigSaveIfChanged(HWND, ConfigBlock* block) {
  ConfigBlock* b = Target(block);
  char path[MAX_PATH];
  // With nothing changed or nowhere to save, the user is not asked.
  if ((!b->mapChanged && !b->profileChanged) || !ConfigGetPath(path, sizeof path)) return 0;
  // A refusal leaves the flags set, so a later call asks again.
  if (!MsgAskSaveChanges(nullptr, kSaveCaption, path)) return 0;
  return ConfigWrite(b);
}

// Acts on the live block without setting mapChanged, so the option alone does not bring up the
// question about saving.
void ConfigOverrideMapBackground(COLORREF colour) {
  g_run.background = true;
  g_run.backgroundValue = colour;
  g_config.mapBackground = colour;
}

void ConfigOverrideReferenceGrid(SHORT shown) {
  g_run.grid = true;
  // Kept beside the live value so that WithoutRunOverrides can tell the option's value from one
  // the user chose later.
  g_run.gridValue = shown;
  g_config.referenceGrid = shown;
}
