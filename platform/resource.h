// Resources compiled from the resource scripts: strings, raw data, bitmaps, icons, cursors,
// dialog templates, and the table the generated source hands to the platform.
#pragma once

#include "platform/types.h"

// Resource types. A type, like a resource, is named by a number or by a text.
inline LPCSTR RT_CURSOR = MAKEINTRESOURCE(1);
inline LPCSTR RT_BITMAP = MAKEINTRESOURCE(2);
inline LPCSTR RT_ICON = MAKEINTRESOURCE(3);
inline LPCSTR RT_MENU = MAKEINTRESOURCE(4);
inline LPCSTR RT_DIALOG = MAKEINTRESOURCE(5);
inline LPCSTR RT_STRING = MAKEINTRESOURCE(6);
inline LPCSTR RT_ACCELERATOR = MAKEINTRESOURCE(9);
inline LPCSTR RT_RCDATA = MAKEINTRESOURCE(10);

// A resource or type name: a number (name null) or a text (compared without regard to case).
struct ResourceName {
  WORD id = 0;
  const char* name = nullptr;
};

// True when `key` (a MAKEINTRESOURCE number, "#123", or a text) names `n`.
bool ResourceNameMatches(const ResourceName& n, LPCSTR key);

// One item of a menu template, in order; popups hold the items that follow them with a
// level one deeper. Flags are MF_* values (platform/menu.h).
struct MenuTemplateItem {
  int level = 0;
  UINT flags = 0;
  UINT id = 0;
  const char* text = nullptr;
};
struct MenuTemplate {
  const MenuTemplateItem* items = nullptr;
  int count = 0;
};

// One accelerator: F* flags (platform/menu.h), the key (a virtual key, or a character code
// when FVIRTKEY is clear) and the command id.
struct AccelTemplateEntry {
  BYTE fVirt = 0;
  WORD key = 0;
  WORD cmd = 0;
};
struct AccelTemplate {
  const AccelTemplateEntry* entries = nullptr;
  int count = 0;
};

// Dialog templates, in dialog units. Class names of the standard controls are "BUTTON",
// "EDIT", "STATIC", "LISTBOX", "COMBOBOX" and "SCROLLBAR"; any other name is a registered class.
struct DialogItemTemplate {
  const char* className = nullptr;
  const char* text = nullptr;  // never null; an ICON control's text names its icon resource
  int id = 0;
  DWORD style = 0;  // WS_CHILD and, unless NOT WS_VISIBLE was given, WS_VISIBLE are included
  DWORD exStyle = 0;
  short x = 0;
  short y = 0;
  short cx = 0;
  short cy = 0;
};
struct DialogTemplate {
  ResourceName name;
  DWORD style = 0;
  DWORD exStyle = 0;
  const char* caption = nullptr;   // never null
  const char* fontName = nullptr;  // null when the script gives no FONT
  int pointSize = 0;
  short x = 0;
  short y = 0;
  short cx = 0;
  short cy = 0;
  ResourceName menu;                // id 0 and name null: no menu
  const char* className = nullptr;  // null: the dialog class
  const DialogItemTemplate* items = nullptr;
  int itemCount = 0;
};

// An entry of the compiled table. Raw resources (bitmaps without their file header, icons,
// cursors, custom types) carry bytes; menus, accelerators and dialogs carry `object`
// (a MenuTemplate, AccelTemplate or DialogTemplate).
struct ResourceEntry {
  ResourceName type;
  ResourceName name;
  const BYTE* data = nullptr;
  DWORD size = 0;
  const void* object = nullptr;
};
struct ResourceStringEntry {
  UINT id = 0;
  const char* text = nullptr;
};
struct ResourceTable {
  const ResourceEntry* entries = nullptr;
  int count = 0;
  const ResourceStringEntry* strings = nullptr;  // sorted by id
  int stringCount = 0;
};

// Adds a compiled table (the function the resource compiler writes hands it out). The program
// registers its tables at start-up, before it loads anything; lookups search them in the order
// registered, so a later table cannot override an earlier one's names. Registering a table
// twice has no effect.
void ResourceRegisterTable(const ResourceTable& table);

// The instance handle is accepted and ignored everywhere: the program is one module.

// Copies the string `id` into `buffer`: at most room - 1 characters and a terminating zero;
// returns the number of characters copied. An id without a string gives 0 and an empty text.
int LoadString(HINSTANCE inst, UINT id, LPSTR buffer, int room);

// The text of string `id` in the table, or null when there is none.
LPCSTR ResourceStringText(UINT id);

HRSRC FindResource(HINSTANCE inst, LPCSTR name, LPCSTR type);
// Each load is a private, writable copy of the bytes; FreeResource releases it.
HGLOBAL LoadResource(HINSTANCE inst, HRSRC res);
LPVOID LockResource(HGLOBAL loaded);
inline BOOL UnlockResource(HGLOBAL) { return FALSE; }
BOOL FreeResource(HGLOBAL loaded);
DWORD SizeofResource(HINSTANCE inst, HRSRC res);

// The compiled entry of a found resource (for the platform's own loaders).
const ResourceEntry* ResourceEntryOf(HRSRC res);

// The dialog template named `nameOrId`, or null.
const DialogTemplate* FindDialogTemplate(HINSTANCE inst, LPCSTR nameOrId);

// Raw image bytes for the loaders that own LoadCursor, LoadIcon and LoadBitmap.
// Cursors and icons are the file's bytes (.cur, .ico or .png); a bitmap is a packed DIB
// (the .bmp file without its 14-byte file header). Null when there is no such resource.
struct ResourceImage {
  const BYTE* data = nullptr;
  DWORD size = 0;
  POINT hotspot;  // cursors from .cur files; (0, 0) otherwise
};
const ResourceImage* ResourceLoadCursorImage(LPCSTR nameOrId);
const ResourceImage* ResourceLoadIconImage(LPCSTR nameOrId);
const ResourceImage* ResourceLoadBitmapImage(LPCSTR nameOrId);
