// Reading INI description files over the private-profile service: entries that refer on to other
// files with "@", configuration files beside the program, several values in one entry, and the
// standard error texts; with a few small helpers (swaps, a time stamp, the day of the week and
// the program-wide unique-id counter).
#pragma once

#include "platform/types.h"

// Reads the entry with the default (null: empty); TRUE when the text read differs from it.
BOOL IniHasValue(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size,
                 LPCSTR file);

// Reads the entry, following "@" references: a value "@name" names the file to read it from
// instead, and a missing key is looked for in the file named by the section's key "@", else by
// the key "@" of the section "@". A name is completed against the file that names it. A negative
// size takes "@" values literally (its absolute value is the buffer size). TRUE when a final value
// was found; FALSE, with the buffer empty, when the entry is absent, a named file is missing
// (reported, kind "parameter"), or the references lead back to a file already searched.
BOOL IniReadString(LPCSTR section, LPCSTR key, LPSTR buffer, int size, LPCSTR file);

// Reads the entry of a configuration file. A bare name is looked for in the configuration folder
// (where the profile service looks) and then in the program's directory. A missing file is
// reported, kind "config", and the program ends. TRUE when a value other than the default was read.
BOOL IniReadConfig(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size,
                   LPCSTR file);
// Reads the entry with IniReadConfig, turns its commas into blanks and scans it with the format;
// TRUE when exactly count values were read, else FALSE after an error box.
BOOL IniReadValues(LPCSTR file, LPCSTR section, LPCSTR key, int count, LPCSTR format, ...)
    __attribute__((format(scanf, 5, 6)));
// Reads the entry; an empty one is reported in a box captioned "Missing Entry". TRUE when found.
BOOL IniReadRequired(LPCSTR section, LPCSTR key, LPSTR buffer, int size, LPCSTR file);
// The box captioned "Error Reading File " and the file name; a null entry stands for the whole
// section. Returns 0.
int IniReportError(LPCSTR file, LPCSTR section, LPCSTR entry, LPCSTR message);

void SwapShorts(SHORT* a, SHORT* b);
void SwapFloats(float* a, float* b);

// The local date and time as "yy.mm.dd hh:mm:ss", the year counted from 1900 (so 2024 is "124"),
// in a static buffer.
LPCSTR TimeFormatNow();
// 0 (Sunday) to 6 (Saturday) in the proleptic Gregorian calendar; -1 for a month outside 1-12,
// a day outside 1-31 or a negative year.
int DateDayOfWeek(LONG year, LONG month, LONG day);

// The program-wide unique ids (display-list entries, menu-file items): 0 at start.
void SetNextUniqueId(LONG value);
LONG GetNextUniqueId();  // the counter, which then moves on by 1

// The key names of an INI section: each ended by a zero byte, the list by one more.
struct IniKeyList {
  char* keys = nullptr;
};
IniKeyList* IniKeyListNew(IniKeyList* list);
void IniKeyListDelete(IniKeyList* list, int flags);
void IniKeyListClear(IniKeyList* list);
// Reads all key names of the section (an empty list when there are none); the holder owns the
// buffer, which is also returned.
LPSTR IniReadSectionKeys(IniKeyList* list, LPCSTR section, LPCSTR file);
