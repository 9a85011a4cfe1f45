// The private-profile service: entries of INI files read and written by section and key, with
// the matching rules of hand-written description files (grids, themes, menus).
#pragma once

#include "platform/types.h"

// A bare file name (no directory) lives in the "Windows directory", the user's configuration
// folder; other names are taken as given, and looked up without regard to letter case (and with
// "\" as a separator) when not found exactly. Sections and keys match ignoring ASCII case; the
// first match wins. Texts are bytes.

// The value of the key, trimmed, without one pair of surrounding quotes, cut to size - 1 bytes;
// the default (null: empty) when the key or the file is missing. A null key gives the section's
// key names and a null section the section names, each ending in a zero byte, the list ending in
// one more; a list that does not fit is cut and then gives size - 2. Returns the bytes copied,
// the last zero not counted.
DWORD GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                              DWORD size, LPCSTR file);
// The leading decimal number of the value (0 when there is none); the default when the key is
// missing or empty.
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR file);
// Adds or replaces the key, leaving every other line as it was; a null value deletes the key and
// a null key the whole section. The file is written beside and renamed over the old one. FALSE
// when it could not be written, or when a text holds a line break (it would make entries of its
// own) or a key holds "=".
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);

// The same over "WIN.INI".
DWORD GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size);
BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value);

// The user's configuration folder ($XDG_CONFIG_HOME/kestrov, else ~/.config/kestrov), without a
// trailing separator. The length copied (the length needed when it does not fit); 0 when no
// folder is known.
UINT GetWindowsDirectory(LPSTR buffer, UINT size);
