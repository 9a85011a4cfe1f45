// The clipboard over QClipboard: every format is kept here; text and the picture are also
// published to the desktop, and what another program places there is read back.
#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "platform/gdi.h"
#include "platform/gdi/dc_internal.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/globalmem.h"
#include "platform/user.h"

using namespace kp;

namespace {

// Holds the program's clipboard as a map from format to handle and keeps it in step with the
// desktop's. OpenClipboard first imports what another program left there; EmptyClipboard and
// SetClipboardData then only change the map and mark it dirty, and CloseClipboard publishes the
// result once and notifies the listeners. The functions share one state, in which two flags tell
// the sides apart: publishing hides our own change from the change handler, and desktopChanged
// makes the next import look at the desktop.
struct ClipState {
  bool open = false;
  HWND opener = nullptr;
  HWND owner = nullptr;
  bool dirty = false;       // formats changed since they were last published
  bool publishing = false;  // our own change of the desktop's clipboard
  bool desktopChanged = true;
  bool connected = false;
  std::map<UINT, HANDLE> formats;
  std::vector<HWND> listeners;
};

ClipState& State() {
  static ClipState s;
  return s;
}

// Bitmaps and palettes are GDI objects, the other formats global memory blocks; each must go back
// to the allocator it came from.
void FreeFormat(UINT format, HANDLE data) {
  if (format == CF_BITMAP || format == CF_PALETTE)
    DeleteObject(static_cast<HGDIOBJ>(data));
  else
    GlobalFree(static_cast<HGLOBAL>(data));
}

void FreeAll() {
  for (auto& [format, data] : State().formats) FreeFormat(format, data);
  State().formats.clear();
}

QClipboard* Desktop() { return qGuiApp ? QGuiApplication::clipboard() : nullptr; }

void NotifyListeners() {
  std::vector<HWND>& listeners = State().listeners;
  // Windows may be destroyed without unregistering, so dead ones are dropped before posting.
  std::erase_if(listeners, [](HWND h) { return !IsWindow(h); });
  for (HWND h : listeners) PostMessage(h, WM_CLIPBOARDUPDATE, 0, 0);
}

void Connect() {
  ClipState& s = State();
  QClipboard* desktop = Desktop();
  // Without an application object nothing is marked, so a later call tries again; once connected,
  // further calls do nothing and the handler runs once per change.
  if (s.connected || !desktop) return;
  s.connected = true;
  QObject::connect(desktop, &QClipboard::dataChanged, [] {
    if (State().publishing) return;  // noticed when the clipboard closes
    State().desktopChanged = true;
    NotifyListeners();
  });
}

HGLOBAL TextBlock(const QByteArray& bytes) {
  // The extra zeroed byte ends the text: "abc" takes 4 bytes.
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(bytes.size() + 1));
  if (auto* p = static_cast<char*>(GlobalLock(mem))) {
    std::memcpy(p, bytes.constData(), size_t(bytes.size()));
    GlobalUnlock(mem);
  }
  return mem;
}

// Another program's data replaces ours.
void ImportDesktop() {
  ClipState& s = State();
  Connect();
  // The flag starts out true, so the first call picks up what was on the desktop before the
  // program started.
  if (!s.desktopChanged) return;
  s.desktopChanged = false;
  QClipboard* desktop = Desktop();
  // A change notice for what we published ourselves keeps our formats.
  if (!desktop || (desktop->ownsClipboard() && !s.formats.empty())) return;
  FreeAll();
  s.owner = nullptr;
  const QMimeData* mime = desktop->mimeData();
  if (!mime) return;
  // CR LF is folded to LF before it is expanded, or text that already had CR LF would end up with
  // CR CR LF.
  if (mime->hasText()) {
    // Line ends are CR LF in the program's texts, LF on the desktop.
    QString text = mime->text().replace("\r\n", "\n").replace('\n', "\r\n");
    if (HGLOBAL mem = TextBlock(text.toUtf8())) s.formats[CF_TEXT] = mem;
  }
  if (mime->hasImage()) {
    QImage image = qvariant_cast<QImage>(mime->imageData());
    if (HBITMAP b = DcBitmapFromImage(image)) s.formats[CF_BITMAP] = b;
  }
}

// Prefers the bitmap and turns to the DIB only when there is no bitmap or it has no image. The
// result is null when neither gives a picture.
QImage PictureOf(const ClipState& s) {
  auto bitmap = s.formats.find(CF_BITMAP);
  if (bitmap != s.formats.end()) {
    if (const QImage* image = DcBitmapImage(static_cast<HBITMAP>(bitmap->second))) return *image;
  }
  auto dib = s.formats.find(CF_DIB);
  if (dib != s.formats.end()) {
    HGLOBAL mem = static_cast<HGLOBAL>(dib->second);
    QImage result;
    if (auto* p = static_cast<const BYTE*>(GlobalLock(mem))) {
      // The bitmap is temporary: its image is copied to the result before it is deleted, and the
      // block stays locked while its bytes are in use.
      HBITMAP b = CreateBitmapFromPackedDib(p, GlobalSize(mem));
      if (const QImage* image = DcBitmapImage(b)) result = *image;
      if (b) DeleteObject(b);
      GlobalUnlock(mem);
    }
    return result;
  }
  return QImage();
}

void Publish() {
  ClipState& s = State();
  QClipboard* desktop = Desktop();
  s.dirty = false;
  if (!desktop) return;
  auto* mime = new QMimeData;
  auto text = s.formats.find(CF_TEXT);
  if (text != s.formats.end()) {
    HGLOBAL mem = static_cast<HGLOBAL>(text->second);
    if (auto* p = static_cast<const char*>(GlobalLock(mem))) {
      // The length is capped at the block's size, so text without a terminating zero ends with the
      // block.
      mime->setText(GdiDecodeText(p, int(strnlen(p, GlobalSize(mem)))).replace("\r\n", "\n"));
      GlobalUnlock(mem);
    }
  }
  QImage picture = PictureOf(s);
  if (!picture.isNull()) mime->setImageData(picture);
  // The flag must be set around the call, because dataChanged can fire inside it and would mark
  // our own data as foreign. The desktop's clipboard takes ownership of mime.
  s.publishing = true;
  desktop->setMimeData(mime);
  s.publishing = false;
}

}  // namespace

BOOL OpenClipboard(HWND owner) {
  ClipState& s = State();
  // The same window may open again while it is open; there is no count, so a single close ends it.
  if (s.open && s.opener != owner) return FALSE;
  s.open = true;
  s.opener = owner;
  ImportDesktop();
  return TRUE;
}

BOOL CloseClipboard() {
  ClipState& s = State();
  if (!s.open) return FALSE;
  s.open = false;
  s.opener = nullptr;
  // Waiting until now turns an empty and several sets into one change on the desktop and one
  // notice per listener.
  if (s.dirty) {
    Publish();
    NotifyListeners();
  }
  return TRUE;
}

BOOL EmptyClipboard() {
  ClipState& s = State();
  if (!s.open) return FALSE;
  FreeAll();
  // Ownership comes from emptying, not from opening.
  s.owner = s.opener;
  s.dirty = true;
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  ClipState& s = State();
  if (!s.open || !data) return nullptr;
  if (format != CF_TEXT && format != CF_BITMAP && format != CF_DIB && format != CF_PALETTE)
    return nullptr;
  auto it = s.formats.find(format);
  // On success the clipboard owns the handle and frees the one it replaces. Setting the same
  // handle again must not free it, since it stays stored.
  if (it != s.formats.end() && it->second != data) FreeFormat(format, it->second);
  s.formats[format] = data;
  s.dirty = true;
  return data;
}

HANDLE GetClipboardData(UINT format) {
  ClipState& s = State();
  if (!s.open) return nullptr;
  auto it = s.formats.find(format);
  // The handle still belongs to the clipboard, so the caller must not free it; it is good only
  // until the format is replaced or the contents are emptied or imported anew.
  return it == s.formats.end() ? nullptr : it->second;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  // The clipboard need not be open here, so the import is done first to answer for what the
  // desktop holds now.
  ImportDesktop();
  return State().formats.count(format) ? TRUE : FALSE;
}

HWND GetClipboardOwner() {
  ImportDesktop();
  return State().owner;
}

BOOL AddClipboardFormatListener(HWND hwnd) {
  if (!IsWindow(hwnd)) return FALSE;
  // Without this, a program that has never opened the clipboard would hear nothing of changes on
  // the desktop.
  Connect();
  std::vector<HWND>& listeners = State().listeners;
  if (std::find(listeners.begin(), listeners.end(), hwnd) == listeners.end())
    listeners.push_back(hwnd);
  return TRUE;
}

BOOL RemoveClipboardFormatListener(HWND hwnd) {
  std::vector<HWND>& listeners = State().listeners;
  std::erase_if(listeners, [](HWND h) { return !IsWindow(h); });
  return std::erase(listeners, hwnd) > 0 ? TRUE : FALSE;
}

std::string ClipboardDesktopText() {
  // Asks the desktop directly and leaves the formats kept here untouched.
  QClipboard* desktop = Desktop();
  return desktop ? desktop->text().toStdString() : std::string();
}

namespace {
QImage DesktopImage() {
  QClipboard* desktop = Desktop();
  return desktop ? desktop->image() : QImage();
}
}  // namespace

SIZE ClipboardDesktopImageSize() {
  QImage image = DesktopImage();
  SIZE size;
  size.cx = image.width();
  size.cy = image.height();
  return size;
}

COLORREF ClipboardDesktopPixel(int x, int y) {
  QImage image = DesktopImage();
  // This also catches the null image given when there is no desktop clipboard or no picture, for
  // which no position is valid.
  if (!image.valid(x, y)) return CLR_INVALID;
  QRgb v = image.pixel(x, y);
  return RGB(qRed(v), qGreen(v), qBlue(v));
}

void ClipboardSetDesktopText(const std::string& utf8) {
  Connect();
  // The publishing flag stays clear, so the change handler treats this like another program's
  // change and notifies the listeners.
  if (QClipboard* desktop = Desktop()) desktop->setText(QString::fromStdString(utf8));
}
