// The settings file "KESTROV.CFG": the 190-byte block of general drawing settings, read at
// start, overridden for the run by options, and saved on close when it changed.
// A damaged settings file is reported in a box naming it (ConfigDecode hands its reason up).
#pragma once

#include <string>

#include "library/penbrush.h"
#include "platform/types.h"

constexpr int kConfigBlockSize = 190;
constexpr const char* kConfigFileName = "KESTROV.CFG";

struct ConfigBlock {
  float monitorScaleX = 1.0f;
  float monitorScaleY = 1.0f;
  SHORT mapChanged = 0;  // run-time flag: offsets 0-75 were edited
  COLORREF mapBackground = 0x00BFBFBF;
  SHORT referenceGrid = 1;
  PenRecord gridLine;             // "(UTM) Grid Line"
  PenRecord gridCentralMeridian;  // "(UTM CM) (500km)"
  BrushRecord unusedBrush;
  PenRecord mapZoomCursor;   // "Zoom Cursor"
  PenRecord mapPanCursor;    // "Pan Cursor"
  SHORT profileChanged = 0;  // run-time flag: offsets 76-189 were edited
  COLORREF profileBackground = 0x00BFBFBF;
  PenRecord axisLine;      // "Axis line"
  PenRecord axisZeroLine;  // "Axis line at y=0"
  BrushRecord axisTitles;
  BrushRecord axisNumbers;
  BrushRecord topTitles;
  BrushRecord bottomTitles;
  BrushRecord directionArrow;
  PenRecord profileZoomCursor;
  PenRecord profilePanCursor;
};

// The program's block.
ConfigBlock& Config();

void ConfigSetDefaults(ConfigBlock* block);
// The file form, field by field. Decoding checks the values; on a bad one it names it in
// problem and returns false.
void ConfigEncode(const ConfigBlock& block, BYTE* out);
bool ConfigDecode(const BYTE* in, ConfigBlock* block, std::string* problem);

// The user's configuration folder ($XDG_CONFIG_HOME/kestrov, else ~/.config/kestrov); empty
// when neither can be had.
std::string ConfigGetDirectory();
// The folder, a separator and "KESTROV.CFG"; null when there is no folder or it is too long.
LPSTR ConfigGetPath(LPSTR buffer, int size);

// Each operates on the program's block when block is null.
// Fills the block from the file or with the defaults: a file of another size is deleted; a
// block with bad values is reported and the defaults used. TRUE when read from the file.
BOOL ConfigRead(ConfigBlock* block = nullptr);
// Writes the parts marked changed (the others as the file holds them), whole and atomically,
// then says so; a failure is reported and leaves the flags set. TRUE on success.
BOOL ConfigWrite(ConfigBlock* block = nullptr);
// Asks "Save changes to KESTROV.CFG ?" when a part changed, and writes on Yes.
BOOL ConfigSaveIfChanged(HWND window, ConfigBlock* block = nullptr);

// Options that set a value for this run only ("-bg=", "-nref"): the value read from the file is
// what a later save writes, unless the setting was edited meanwhile.
void ConfigOverrideMapBackground(COLORREF colour);
void ConfigOverrideReferenceGrid(SHORT shown);
