// The static class: text (left, right, centred, without word wrap), frames and filled
// rectangles, owner-drawn statics, and statics the program paints through GetDC.
#include <QMouseEvent>
#include <QPainter>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/bytes.h"
#include "platform/controls/control_internal.h"
#include "platform/gdi.h"
#include "platform/gdi/dc_internal.h"
#include "platform/resource.h"
#include "platform/user.h"
#include "platform/window/window_internal.h"

using namespace kp;

namespace {

DWORD Kind(HWND hwnd) { return CtlStyle(hwnd) & SS_TYPEMASK; }

bool IsText(DWORD kind) {
  return kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT || kind == SS_SIMPLE ||
         kind == SS_LEFTNOWORDWRAP;
}

QColor Qc(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// "&x" marks a mnemonic and "&&" is an ampersand.
QString StripMnemonics(const QString& s) {
  QString out;
  for (int i = 0; i < s.size(); ++i) {
    if (s[i] == '&' && i + 1 < s.size())
      ++i;
    else if (s[i] == '&')
      continue;
    out += s[i];
  }
  return out;
}

// Frames and etched lines paint only their lines: what lies under them shows through.
bool SeeThrough(DWORD kind) {
  return kind == SS_BLACKFRAME || kind == SS_GRAYFRAME || kind == SS_WHITEFRAME ||
         kind == SS_ETCHEDFRAME || kind == SS_ETCHEDHORZ || kind == SS_ETCHEDVERT;
}

// Frames, rectangles and owner drawing go into the window's back buffer, where the
// program's own GetDC drawing lands too.
void PaintNonText(HWND hwnd, QImage& img) {
  DWORD kind = Kind(hwnd);
  QPainter p(&img);
  QRect r(0, 0, img.width(), img.height());
  COLORREF text = 0, back = 0;
  // Frames and rectangles have their own colours; the rest ask the parent.
  if (!SeeThrough(kind)) CtlAskColours(hwnd, WM_CTLCOLORSTATIC, &text, &back);
  if (SeeThrough(kind)) {
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(r, Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  } else {
    p.fillRect(r, Qc(back));
  }
  QColor black = Qc(GetSysColor(COLOR_WINDOWFRAME));
  QColor gray = Qc(GetSysColor(COLOR_BTNSHADOW));
  QColor white = Qc(GetSysColor(COLOR_WINDOW));
  QColor light = Qc(GetSysColor(COLOR_BTNHIGHLIGHT));
  auto frame = [&](QColor c) {
    p.setPen(c);
    p.drawRect(r.adjusted(0, 0, -1, -1));
  };
  switch (kind) {
    case SS_BLACKRECT: p.fillRect(r, black); break;
    case SS_GRAYRECT: p.fillRect(r, gray); break;
    case SS_WHITERECT: p.fillRect(r, white); break;
    case SS_BLACKFRAME: frame(black); break;
    case SS_GRAYFRAME: frame(gray); break;
    case SS_WHITEFRAME: frame(white); break;
    case SS_ETCHEDHORZ:
      p.setPen(gray);
      p.drawLine(0, 0, r.width() - 1, 0);
      p.setPen(light);
      p.drawLine(0, 1, r.width() - 1, 1);
      break;
    case SS_ETCHEDVERT:
      p.setPen(gray);
      p.drawLine(0, 0, 0, r.height() - 1);
      p.setPen(light);
      p.drawLine(1, 0, 1, r.height() - 1);
      break;
    case SS_ETCHEDFRAME:
      frame(light);
      p.setPen(gray);
      p.drawRect(r.adjusted(0, 0, -2, -2));
      break;
    default: break;
  }
  p.end();
  if (kind == SS_OWNERDRAW) {
    HDC dc = DcCreateForImage(&img, hwnd);
    CtlDrawItem item;
    item.type = ODT_STATIC;
    item.dc = dc;
    SetRect(&item.rect, 0, 0, img.width(), img.height());
    CtlSendDrawItem(hwnd, item);
    DcDestroyInternal(dc);
  }
}

// Brings the back buffer to the widget's size, repainting it when it had to change.
void EnsureBuffer(HWND hwnd, QSize size) {
  WndRecord* r = WndFind(hwnd);
  if (!r || size.isEmpty()) return;
  QImage::Format format =
      SeeThrough(Kind(hwnd)) ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
  if (r->buffer.size() == size && r->buffer.format() == format) return;
  r->buffer = QImage(size, format);
  PaintNonText(hwnd, r->buffer);
}

// A bitmap resource is a DIB without its file header: the header is put back for the reader.
QImage FromPackedDib(const BYTE* dib, DWORD size) {
  ByteReader in(dib, size);
  std::uint32_t headerSize = in.U32();
  if (!in.Ok() || headerSize < 12 || headerSize > size) return QImage();
  // The core header (12 bytes) has 16-bit sides, so its depth sits at 10.
  in.Seek(headerSize >= 16 ? 14 : 10);
  std::uint32_t bits = in.U16();
  std::uint32_t compression = headerSize >= 20 ? in.U32() : 0;
  std::uint32_t used = 0;
  if (headerSize >= 36 && in.Seek(32)) used = in.U32();
  if (!in.Ok()) return QImage();
  std::uint32_t entry = headerSize == 12 ? 3 : 4;
  std::uint64_t palette = bits <= 8 ? std::uint64_t(used ? used : (1u << bits)) * entry : 0;
  if (headerSize == 40 && compression == 3) palette += 12;  // bit-field masks
  std::uint64_t offset = 14 + std::uint64_t(headerSize) + palette;
  if (offset > 14 + std::uint64_t(size)) return QImage();
  BYTE fileHeader[14];
  ByteWriter(fileHeader, sizeof fileHeader)
      .U8('B')
      .U8('M')
      .U32(14 + size)
      .U32(0)
      .U32(std::uint32_t(offset));
  QByteArray file;
  file.reserve(int(14 + size));
  file.append(reinterpret_cast<const char*>(fileHeader), sizeof fileHeader);
  file.append(reinterpret_cast<const char*>(dib), int(size));
  return QImage::fromData(file, "BMP");
}

class StaticWidget : public QWidget {
 public:
  StaticWidget(HWND hwnd, QWidget* parent) : QWidget(parent), hwnd_(hwnd) {
    setFocusPolicy(Qt::NoFocus);
  }
  // Qt merges repeated requests too, but only after marking the widget dirty again each time;
  // a label set at every step of a dialog asks once until it has painted.
  void RequestRepaint() {
    if (repaintAsked_) return;
    repaintAsked_ = true;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    repaintAsked_ = false;
    DWORD kind = Kind(hwnd_);
    if (kind == SS_ICON || kind == SS_BITMAP) {
      PaintIcon(kind == SS_BITMAP);
      return;
    }
    if (!IsText(kind)) {
      EnsureBuffer(hwnd_, size());
      if (WndRecord* r = WndFind(hwnd_)) QPainter(this).drawImage(0, 0, r->buffer);
      return;
    }
    // A text static its owner draws into (a histogram, a preview) shows that drawing until
    // its text is set again.
    WndRecord* r = WndFind(hwnd_);
    if (r && r->drawnThroughDc && !r->buffer.isNull()) {
      QPainter(this).drawImage(0, 0, r->buffer);
      return;
    }
    PaintText(kind);
  }

 private:
  void PaintText(DWORD kind) {
    WndRecord* r = WndFind(hwnd_);
    if (!r) return;
    COLORREF text = 0, back = 0;
    CtlAskColours(hwnd_, WM_CTLCOLORSTATIC, &text, &back);
    QPainter p(this);
    p.fillRect(rect(), Qc(back));
    p.setPen(IsWindowEnabled(hwnd_) ? Qc(text) : Qc(GetSysColor(COLOR_GRAYTEXT)));
    p.setFont(font());
    int flags = Qt::AlignTop;
    flags |= kind == SS_CENTER  ? Qt::AlignHCenter
             : kind == SS_RIGHT ? Qt::AlignRight
                                : Qt::AlignLeft;
    if (kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT) flags |= Qt::TextWordWrap;
    QString s = CtlToQt(r->text);
    if (!(r->style & SS_NOPREFIX)) s = StripMnemonics(s);
    s.replace("\r\n", "\n");
    p.drawText(rect(), flags, s);
  }

  // An ICON control's text names its icon resource, by number or by name.
  void PaintIcon(bool bitmap) {
    WndRecord* r = WndFind(hwnd_);
    if (!r) return;
    if (icon_.isNull() && !triedIcon_) {
      triedIcon_ = true;
      const std::string& name = r->text;
      bool number = !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
      std::string key = !name.empty() && name[0] == '#' ? name.substr(1) : name;
      if (!number && !key.empty() && key.find_first_not_of("0123456789") == std::string::npos)
        number = true;
      if (number && (key.size() > 5 || std::stoul(key) > 0xFFFF)) number = false;
      LPCSTR id = number ? MAKEINTRESOURCE(unsigned(std::stoul(key))) : name.c_str();
      const ResourceImage* img = bitmap ? ResourceLoadBitmapImage(id) : ResourceLoadIconImage(id);
      if (img && img->data)
        icon_ = bitmap ? FromPackedDib(img->data, img->size)
                       : QImage::fromData(img->data, int(img->size));
    }
    COLORREF text = 0, back = 0;
    CtlAskColours(hwnd_, WM_CTLCOLORSTATIC, &text, &back);
    QPainter p(this);
    p.fillRect(rect(), Qc(back));
    if (!icon_.isNull() && bitmap) {
      p.drawImage(0, 0, icon_);
    } else if (!icon_.isNull()) {
      int side = GetSystemMetrics(SM_CXICON) > 0 ? GetSystemMetrics(SM_CXICON) : 32;
      p.drawImage(QRect(0, 0, side, side), icon_);
    }
  }

  HWND hwnd_;
  QImage icon_;
  bool triedIcon_ = false;
  bool repaintAsked_ = false;
};

void RequestRepaint(QWidget* w) {
  if (auto* sw = dynamic_cast<StaticWidget*>(w))
    sw->RequestRepaint();
  else if (w)
    w->update();
}

QWidget* MakeWidget(HWND hwnd, QWidget* parent) {
  auto* w = new StaticWidget(hwnd, parent);
  if (!(CtlStyle(hwnd) & SS_NOTIFY)) w->setAttribute(Qt::WA_TransparentForMouseEvents);
  w->setFont(CtlDefaultFont());
  if (CtlStyle(hwnd) & SS_NOTIFY) CtlWatchWidget(hwnd, w, true);
  return w;
}

void Repaint(HWND hwnd) {
  WndRecord* r = WndFind(hwnd);
  if (!r) return;
  if (!IsText(Kind(hwnd)) && r->peer) {
    EnsureBuffer(hwnd, r->peer->size());
    if (!r->buffer.isNull()) PaintNonText(hwnd, r->buffer);
  }
  RequestRepaint(r->peer);
}

LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SETTEXT: {
      // The same text again repaints nothing (dialogs reset their labels at every step).
      WndRecord* r = WndFind(hwnd);
      if (r && r->text == (lParam ? reinterpret_cast<LPCSTR>(lParam) : "")) return TRUE;
      if (r) r->drawnThroughDc = false;
      LRESULT res = DefWindowProc(hwnd, msg, wParam, lParam);
      RequestRepaint(CtlWidget(hwnd));
      return res;
    }
    case WM_SETFONT:
      if (WndRecord* r = WndFind(hwnd)) r->font = reinterpret_cast<HFONT>(wParam);
      if (QWidget* w = CtlWidget(hwnd)) w->setFont(CtlQtFont(reinterpret_cast<HFONT>(wParam)));
      return 0;
    case WM_GETFONT: {
      WndRecord* r = WndFind(hwnd);
      return r ? reinterpret_cast<LRESULT>(r->font) : 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      Repaint(hwnd);
      return 0;
    }
    case WM_ENABLE: Repaint(hwnd); return 0;
    // A static paints all of itself; erasing its buffer would only wipe what its owner drew
    // into it before the static's own paint came.
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
      if (CtlStyle(hwnd) & SS_NOTIFY) CtlNotify(hwnd, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (CtlStyle(hwnd) & SS_NOTIFY) CtlNotify(hwnd, STN_DBLCLK);
      return 0;
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_NCHITTEST: return (CtlStyle(hwnd) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

void kp::CtlRegisterStatic() { CtlRegister(WC_STATIC, StaticProc, 0, MakeWidget); }
