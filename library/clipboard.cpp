// Clipboard copies of window areas and of texts.
#include "library/clipboard.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "library/bitmaps.h"
#include "library/colour.h"
#include "library/msg.h"
#include "library/palbuild.h"
#include "library/rubberband.h"
#include "platform/clipboard.h"
#include "platform/controls.h"
#include "platform/globalmem.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/user.h"

// Puts pictures and texts on the Windows clipboard. Text from an edit control or a list box is
// first gathered in a std::string; ClipPutText then has ClipJoinText build one global block from
// it, a prefix and, when appending, the text already there. Window areas go another way:
// ClipCopyRect makes bitmap, DIB and palette before it opens the clipboard. A handle the clipboard
// has accepted belongs to the system; until then the code here has to free it.
DWORD HugeStrLen(LPCSTR text) { return DWORD(std::strlen(text)); }

LPCSTR HugeStrChr(LPCSTR text, int c) { return std::strchr(text, c); }

LPSTR HugeStrCpy(LPSTR dest, LPCSTR src) { return std::strcpy(dest, src); }

LPSTR HugeStrCat(LPSTR dest, LPCSTR src) { return std::strcat(dest, src); }

HGLOBAL ClipJoinText(LPCSTR first, LPCSTR second, LPCSTR third) {
  LPCSTR parts[] = {first ? first : "", second ? second : "", third ? third : ""};
  // Starts at 1 for the terminator, so "", "ab" and "cd" need 5 bytes. The sum has 64 bits so that
  // long texts cannot wrap round before the test against the DWORD limit.
  unsigned long long total = 1;
  for (LPCSTR p : parts) total += HugeStrLen(p);
  if (total > 0xFFFFFFFFull) return nullptr;
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(total));
  auto* text = static_cast<LPSTR>(mem ? GlobalLock(mem) : nullptr);
  if (!text) {
    if (mem) GlobalFree(mem);
    return nullptr;
  }
  // Relies on GMEM_ZEROINIT: the first append must find an empty string in the block.
  for (LPCSTR p : parts) HugeStrCat(text, p);
  GlobalUnlock(mem);
  return mem;
}

BOOL ClipPutText(HWND owner, LPCSTR prefix, LPCSTR text, BOOL append) {
  if (!OpenClipboard(owner)) return FALSE;
  HGLOBAL joined = nullptr;
  if (append) {
    // The old text must be joined before EmptyClipboard, which frees its handle. Without old text,
    // joined stays null and the clipboard keeps what it has.
    auto current = static_cast<HGLOBAL>(GetClipboardData(CF_TEXT));
    if (auto* old = static_cast<LPCSTR>(current ? GlobalLock(current) : nullptr)) {
      joined = ClipJoinText(old, prefix, text);
      GlobalUnlock(current);
    }
  } else {
    joined = ClipJoinText("", prefix, text);
  }
  BOOL ok = joined && EmptyClipboard() && SetClipboardData(CF_TEXT, joined);
  // Once SetClipboardData succeeds the system owns the block and it must not be freed here.
  if (!ok && joined) GlobalFree(joined);
  CloseClipboard();
  return ok;
}

BOOL ClipCopyRect(HWND hwnd, const RECT& rect) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return FALSE;
  HPALETTE palette = PalCopySystemPalette();
  HBITMAP bitmap = BmpFromWindowRect(hwnd, rect);
  if (!bitmap) {
    if (palette) DeleteObject(palette);
    return FALSE;
  }
  // Converted while the bitmap still belongs to this function, and before the clipboard is opened,
  // so that other programs are locked out only briefly.
  HGLOBAL dib = DibFromBitmap(bitmap, palette);
  if (!OpenClipboard(hwnd)) {
    DeleteObject(bitmap);
    if (dib) GlobalFree(dib);
    if (palette) DeleteObject(palette);
    return FALSE;
  }
  EmptyClipboard();
  SetClipboardData(CF_BITMAP, bitmap);
  if (dib) SetClipboardData(CF_DIB, dib);
  if (palette) SetClipboardData(CF_PALETTE, palette);
  CloseClipboard();
  return TRUE;
}

namespace {

std::string WindowText(HWND hwnd) {
  LRESULT length = SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0);
  if (length <= 0) return std::string();
  // Room for the length + 2, so that the last character is never cut off.
  std::vector<char> buffer(size_t(length) + 2, '\0');
  SendMessage(hwnd, WM_GETTEXT, WPARAM(buffer.size()), LPARAM(buffer.data()));
  return std::string(buffer.data());
}

}  // namespace

BOOL ClipCopyEditText(HWND edit, LPCSTR prefix, BOOL append) {
  DWORD start = 0, end = 0;
  SendMessage(edit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
  std::string text;
  if (end <= start) {
    // Without a selection the whole text is taken. EM_FMTLINES makes WM_GETTEXT put breaks where
    // lines wrap, and is switched off again afterwards.
    SendMessage(edit, EM_FMTLINES, TRUE, 0);
    text = WindowText(edit);
    SendMessage(edit, EM_FMTLINES, FALSE, 0);
  } else {
    text = WindowText(edit);
    // A selection from 3 to 7 gives the 4 characters from index 3. The start is capped because
    // substr throws when it lies beyond the end.
    text = text.substr(std::min<size_t>(start, text.size()), end - start);
  }
  return ClipPutText(edit, prefix, text.c_str(), append);
}

namespace {

// The list's lines as clipboard text; false when a line's length cannot be had.
bool ListText(HWND list, LPCSTR header, int first, int last, BOOL colours, std::string* out) {
  // The first pass adds up lengths to reserve the memory once and stops before anything is written
  // to out if a length is missing.
  size_t total = header ? std::strlen(header) + 3 : 0;
  for (int i = first; i <= last; ++i) {
    LRESULT length = SendMessage(list, LB_GETTEXTLEN, WPARAM(i), 0);
    if (length == LB_ERR) return false;
    total += size_t(length) + 3 + (colours ? kClrTextSize : 0);
  }
  out->reserve(total);
  if (header) *out += std::string(header) + "\r\n";
  for (int i = first; i <= last; ++i) {
    if (colours) {
      char colour[kClrTextSize];
      ClrFormatColour(COLORREF(SendMessage(list, LB_GETITEMDATA, WPARAM(i), 0)), colour, TRUE);
      *out += std::string(colour) + "\t\t";
    }
    LRESULT length = SendMessage(list, LB_GETTEXTLEN, WPARAM(i), 0);
    std::vector<char> line(size_t(std::max<LRESULT>(length, 0)) + 1, '\0');
    if (length == LB_ERR || SendMessage(list, LB_GETTEXT, WPARAM(i), LPARAM(line.data())) == LB_ERR)
      *out += "err";
    else
      *out += line.data();
    *out += "\r\n";
  }
  return true;
}

}  // namespace

BOOL ClipCopyListBoxText(HWND owner, HWND list, LPCSTR header, int first, int last, BOOL append,
                         BOOL colours) {
  HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  const int n = int(SendMessage(list, LB_GETCOUNT, 0, 0));
  // With 5 items, first 3 and last 9 become 3 to 4, and last -1 becomes 4. An empty list gives
  // first 0 and last -1, so just the header is copied.
  if (last < 0) last = n - 1;
  first = std::clamp(first, 0, std::max(n - 1, 0));
  last = std::min(last, n - 1);  // a list without items gives no lines
  std::string text;
  BOOL ok = ListText(list, header, first, last, colours, &text) &&
            ClipPutText(owner, "", text.c_str(), append);
  SetCursor(old);
  return ok;
}

BOOL ClipCopyWindowArea(HWND hwnd, WORD zoomStyle, COLORREF zoomColour, WORD panStyle,
                        COLORREF panColour) {
  RECT area{};
  // Without a selected area it ends silently; a box appears only once a copy has been tried.
  if (!ViewSelectArea(hwnd, zoomStyle, zoomColour, panStyle, panColour, &area)) return FALSE;
  if (!ClipCopyRect(hwnd, area)) {
    MsgBeep();
    MsgBoxF(hwnd, "Clipboard", MB_OK | MB_ICONWARNING, "Can't copy for some reason");
    return FALSE;
  }
  MsgBoxF(hwnd, "Clipboard", MB_OK | MB_ICONINFORMATION, "Selected area copied");
  return TRUE;
}
