// The zoom/pan rubber band: band arithmetic, key meanings, drawing and the modal loop.
#include "library/rubberband.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "library/msg.h"
#include "library/penbrush.h"
#include "platform/gdi.h"
#include "platform/msgbox.h"
#include "platform/user.h"

namespace {

// Runs a modal loop in which the user steers an inverting band over the screen, then hands back
// the rectangle. The public entries call Start, RunLoop and Finish in that order, and all three
// work on the one Session, whose non-null hwnd marks a band as running. RunLoop passes input to
// OnMessage, which turns it into keys for OnKey or pixel movements for Move, and RubberApplyMove
// does the arithmetic on a copy. Drawing the same band twice removes it, so a change of band, pen
// or mode must sit between two DrawBand calls, the first still seeing the old state.
constexpr UINT_PTR kCaptionTimer = 123;
// The range of a signed 16-bit co-ordinate; a movement that takes an edge past it is refused.
constexpr int kCoordLimit = 32767;
// Pixels per key press at the fast speed; the slow speed is 1. RubberApplyMove retries a movement
// more slowly when the step is exactly this.
constexpr int kFastStep = 20;

const COLORREF kPenColours[16] = {
    RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(0, 0, 255),     RGB(0, 255, 255),
    RGB(255, 0, 255), RGB(255, 255, 0), RGB(0, 0, 0),       RGB(255, 255, 255),
    RGB(127, 0, 0),   RGB(0, 127, 0),   RGB(0, 0, 127),     RGB(0, 127, 127),
    RGB(127, 0, 127), RGB(127, 127, 0), RGB(127, 127, 127), RGB(191, 191, 191)};
// CycleStyle counts through the styles, which relies on PS_SOLID to PS_DASHDOTDOT being 0 to 4.
constexpr int kPenStyleCount = 5;  // solid, dash, dot, dash-dot, dash-dot-dot

const char kHintCaption[] = "H=help, LEFT BUTTON=toggle zoom/pan, RIGHT BUTTON=select, ESC=quit";
const char kHelpText[] =
    "Toggle mode:\t- LEFT mouse button\n\t\t- keypad '5'\nZoom/Pan:\t- mouse\n\t\t- arrow or "
    "keypad keys\nSelect:\t\t- RIGHT mouse button\n\t\t- ENTER\nCancel:\t\t- ESC, Q, DELETE, "
    "DEL\n\t\t- MIDDLE mouse button\nReset:\t\t- BACKSPACE\nCycle line...\n   Colour:\t- 'c' or "
    "'C'\n   Style:\t\t- 'l' or 'L'\n   Thickness:\t- 't' or 'T'\nToggle keyboard speed:\n\t\t- "
    "SPACEBAR\nToggle aspect ratio mode:\n\t\t- TAB (if enabled)\n";

// One mode's pen. The session owns the handle: MakePen replaces it and Finish deletes it. The
// copies Finish gives out hold a handle that is gone by the time it returns, so their receiver may
// read only the plain values.
struct BandPen {
  int style = PS_SOLID;
  COLORREF colour = 0;
  int width = 0;
  HPEN pen = nullptr;
};

// State of the one running band (the loop is modal and not re-entrant).
struct Session {
  HWND hwnd = nullptr;
  char* caption = nullptr;
  // Half-second ticks, 0 to 5; see OnTimer.
  int captionCounter = 0;
  // TRUE for mode 3 alone; it unlocks TAB and '1'.
  BOOL aspectMayFree = FALSE;
  int labelPos = -1;
  // During the loop the band is in screen co-ordinates, since it is drawn on a DC of the whole
  // display.
  RubberBand rb;
  // The starting band in screen co-ordinates, for BACKSPACE.
  RECT initial;
  // The client area in screen co-ordinates; the lines of a range band run across all of it.
  RECT clientScreen;
  // The pointer is put back here after each movement, so its distance from this point is the
  // movement.
  POINT centre;  // client co-ordinates
  HDC dc = nullptr;
  // Either operation restores the screen when the same drawing is repeated, which the erasing
  // depends on.
  int rop = R2_XORPEN;
  BandPen zoomPen;
  BandPen panPen;
  HCURSOR oldCursor = nullptr;
};
Session g;

bool InRange(const RECT& r) {
  for (LONG v : {r.left, r.top, r.right, r.bottom})
    if (v < -kCoordLimit || v > kCoordLimit) return false;
  return true;
}

// Half a length, held inside what a band may span (a flat window has an aspect of 0).
int Half(double length) {
  // Clamping comes before the conversion because a double outside the range of int has no defined
  // int value. A half clamped to 65534 around a middle within the limit still puts at least one
  // edge out of range, so the movement is refused.
  double half = length / 2.0;
  return half < -2.0 * kCoordLimit  ? -2 * kCoordLimit
         : half > 2.0 * kCoordLimit ? 2 * kCoordLimit
                                    : int(half);
}

// The band one movement of (f, g) pixels would make; the caller decides whether to keep it.
RECT MovedBand(const RubberBand& rb, int dx, int dy, int f, int g) {
  RECT b = rb.band;
  if (!rb.zoom) {
    OffsetRect(&b, f, g);
    return b;
  }
  bool hold = !rb.freeAspect;
  // The larger component picks the axis and a tie goes to the vertical; the other component is
  // ignored when zooming.
  if (std::abs(dy) < std::abs(dx)) {
    b.left -= f;
    b.right += f;
    if (hold) {
      // The other side follows from the aspect, about the old middle. With a band of 0-100 by
      // 0-50, aspect 0.5 and f = 20, the width becomes 140, the half height 35, and the band runs
      // from -10 to 60 vertically.
      int half = Half(double(b.right - b.left) * rb.aspect);
      int mid = (rb.band.top + rb.band.bottom) / 2;
      b.top = mid - half;
      b.bottom = mid + half;
    }
  } else {
    b.top -= g;
    b.bottom += g;
    if (hold) {
      // An aspect of 0 cannot be turned into a width. A half of 32768 pushes an edge past the
      // limit wherever the middle is, so the caller refuses the movement.
      int half = rb.aspect > 0.0f ? Half(double(b.bottom - b.top) / rb.aspect) : kCoordLimit + 1;
      int mid = (rb.band.left + rb.band.right) / 2;
      b.left = mid - half;
      b.right = mid + half;
    }
  }
  return b;
}

}  // namespace

RECT RubberInitialBand(const RECT& client) {
  int w = client.right - client.left;
  int h = client.bottom - client.top;
  // The fraction is dropped: a width of 205 is inset by 20 on each side and leaves 165.
  int ix = int(0.1 * w);
  int iy = int(0.1 * h);
  return RECT{client.left + ix, client.top + iy, client.right - ix, client.bottom - iy};
}

int RubberApplyMove(RubberBand* rb, int dx, int dy) {
  // A range band moves along its own axis only. A movement that has nothing left after this is
  // refused before the step can change.
  if (rb->kind == kRubberYRange) dx = 0;
  if (rb->kind == kRubberXRange) dy = 0;
  if (dx == 0 && dy == 0) return kRubberRefused;
  int outcome = kRubberMoved;
  // Two passes at most: the second runs with a step of 1, which cannot be slowed again.
  for (;;) {
    RECT b = MovedBand(*rb, dx, dy, rb->step * dx, rb->step * dy);
    // Panning keeps the size, so only zooming can turn the band inside out or flatten it.
    bool inverted = rb->zoom && (b.left >= b.right || b.top >= b.bottom);
    if (!InRange(b)) return kRubberRefused;
    if (!inverted) {
      rb->band = b;
      // Free aspect goes with zooming, so the width has just been found positive. The shape is
      // remembered here to be held once the aspect is fixed again.
      if (rb->freeAspect) rb->aspect = float(b.bottom - b.top) / float(b.right - b.left);
      return outcome;
    }
    // A band 30 wide shrunk by 20 on each side would be -10 wide; at a step of 1 it becomes 28
    // instead. If the slow step fails too, the band stays and the step remains 1.
    if (rb->step != kFastStep) return kRubberRefused;
    rb->step = 1;
    outcome = kRubberMovedAfterSlowing;
  }
}

int RubberKeyMovement(int vk, BOOL zoom, int* dx, int* dy) {
  struct Move {
    int vk1, vk2, vk3;
    int dx, dy;
  };
  // Here a positive dy means growth, so Up is +1; in the pan table it is a screen direction, so Up
  // is -1.
  static const Move kZoom[] = {{VK_LEFT, '4', VK_NUMPAD4, -1, 0},
                               {VK_RIGHT, '6', VK_NUMPAD6, 1, 0},
                               {VK_UP, '8', VK_NUMPAD8, 0, 1},
                               {VK_DOWN, '2', VK_NUMPAD2, 0, -1}};
  // Diagonals exist only for panning. The End row repeats VK_END where '1' might be expected,
  // because OnKey takes '1' before this table is consulted.
  static const Move kPan[] = {
      {VK_LEFT, '4', VK_NUMPAD4, -1, 0},   {VK_RIGHT, '6', VK_NUMPAD6, 1, 0},
      {VK_UP, '8', VK_NUMPAD8, 0, -1},     {VK_DOWN, '2', VK_NUMPAD2, 0, 1},
      {VK_PRIOR, '9', VK_NUMPAD9, 1, -1},  {VK_NEXT, '3', VK_NUMPAD3, 1, 1},
      {VK_END, VK_END, VK_NUMPAD1, -1, 1}, {VK_HOME, '7', VK_NUMPAD7, -1, -1}};
  *dx = *dy = 0;
  const Move* table = zoom ? kZoom : kPan;
  int count = zoom ? 4 : 8;
  for (int i = 0; i < count; ++i) {
    const Move& m = table[i];
    if (vk == m.vk1 || vk == m.vk2 || vk == m.vk3) {
      *dx = m.dx;
      *dy = m.dy;
      return kRubberKeyMove;
    }
  }
  // Keys that pan diagonally, or sit beside those that do, are ignored while zooming instead of
  // bringing up the help.
  if (zoom) {
    static const int kInert[] = {VK_PRIOR, VK_NEXT,    VK_END,     VK_HOME,    '3',       '7',
                                 '9',      VK_NUMPAD1, VK_NUMPAD3, VK_NUMPAD7, VK_NUMPAD9};
    for (int k : kInert)
      if (vk == k) return kRubberKeyNothing;
  }
  return kRubberKeyHelp;
}

namespace {

// A reference, so that cycling alters the pen of the current mode and leaves the other one alone.
BandPen& CurrentPen() { return g.rb.zoom ? g.zoomPen : g.panPen; }

void MakePen(BandPen* p) {
  // GDI does not delete a pen that is selected into a DC. DrawBand puts the earlier pen back
  // before it returns, so neither band pen is selected at this point.
  if (p->pen) DeleteObject(p->pen);
  p->pen = CreatePen(p->style, p->width, p->colour);
}

void Line(int x1, int y1, int x2, int y2) {
  MoveToEx(g.dc, x1, y1, nullptr);
  LineTo(g.dc, x2, y2);
}

// The size label, inverted onto the screen so that drawing it again removes it.
void DrawLabel(const RECT& b) {
  // Two ints of up to 11 characters, the separator and the terminator need 26 bytes.
  char text[40];
  int len =
      std::snprintf(text, sizeof text, "%d X %d", int(b.right - b.left), int(b.bottom - b.top));
  HDC mem = CreateCompatibleDC(g.dc);
  SIZE size{};
  // Measured in the same memory DC that draws the text, so that the font, and with it the bitmap's
  // size, agree.
  GetTextExtentPoint(mem, text, len, &size);
  HBITMAP bm = CreateBitmap(size.cx, size.cy, 1, 1, nullptr);
  HGDIOBJ old = SelectObject(mem, bm);
  SetTextColor(mem, RGB(255, 255, 255));
  SetBkColor(mem, RGB(0, 0, 0));
  SetBkMode(mem, OPAQUE);
  RECT all{0, 0, size.cx, size.cy};
  ExtTextOut(mem, 0, 0, ETO_OPAQUE, &all, text, UINT(len), nullptr);
  int p = g.labelPos;
  int x = b.left, y = b.top;
  if (p <= 8) {
    int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
    // The code's column is p % 3 (left, centre, right) and its rows count from the bottom: 0-2
    // bottom, 3-5 middle, 6-8 top. So 6 is the top left corner and 4 the centre. Codes above 8
    // keep the top left corner set before.
    x = p % 3 == 0 ? b.left : p % 3 == 1 ? cx - size.cx / 2 : b.right - size.cx;
    y = p <= 2 ? b.bottom - size.cy : p <= 5 ? cy - size.cy / 2 : b.top;
  }
  // White letters invert the pixels under them and the black ground leaves its pixels alone.
  BitBlt(g.dc, x, y, size.cx, size.cy, mem, 0, 0, SRCINVERT);
  // The bitmap must leave the DC before it can be deleted.
  SelectObject(mem, old);
  DeleteObject(bm);
  DeleteDC(mem);
}

void DrawMarks(const RECT& b, int kind) {
  int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
  // Insets of two fifths, rounded, leave the marks in the middle fifth: in a band 100 wide they
  // run from 40 to 60.
  int oy = int((b.bottom - b.top) / 2.5 + 0.5);
  int ox = int((b.right - b.left) / 2.5 + 0.5);
  if (g.rb.zoom) {
    // Zooming shows two facing corners, lower left and upper right, while panning shows a cross. A
    // range band gets only the strokes parallel to its lines.
    int x1 = b.left + ox, x2 = b.right - ox;
    if (kind != kRubberXRange) {
      Line(x1, b.bottom - oy, cx, b.bottom - oy);
      Line(cx, b.top + oy, x2, b.top + oy);
    }
    if (kind != kRubberYRange) {
      Line(x1, b.bottom - oy, x1, cy);
      Line(x2, b.top + oy, x2, cy);
    }
  } else {
    if (kind != kRubberXRange) Line(b.left + ox, cy, b.right - ox, cy);
    if (kind != kRubberYRange) Line(cx, b.top + oy, cx, b.bottom - oy);
  }
}

// Each drawing is its own eraser.
void DrawBand() {
  const RECT& b = g.rb.band;
  const RECT& c = g.clientScreen;
  // Set on every drawing, because 'R' may have switched the operation since the last one.
  SetROP2(g.dc, g.rop);
  HGDIOBJ old = SelectObject(g.dc, CurrentPen().pen);
  if (g.rb.kind == kRubberXRange) {
    Line(b.left, c.top, b.left, c.bottom);
    Line(b.right, c.top, b.right, c.bottom);
  } else if (g.rb.kind == kRubberYRange) {
    Line(c.left, b.top, c.right, b.top);
    Line(c.left, b.bottom, c.right, b.bottom);
  } else {
    // Start selected the null brush, so only the outline is drawn and the inside is untouched.
    Rectangle(g.dc, b.left, b.top, b.right, b.bottom);
  }
  // Diagonals in place of the marks tell the user that the aspect is free.
  if (g.rb.kind == kRubberRect && g.rb.freeAspect) {
    Line(b.left, b.top, b.right, b.bottom);
    Line(b.left, b.bottom, b.right, b.top);
  } else {
    DrawMarks(b, g.rb.kind);
  }
  SelectObject(g.dc, old);
  if (g.labelPos != -1) DrawLabel(b);
}

void CentrePointer() {
  POINT p = g.centre;
  ClientToScreen(g.hwnd, &p);
  SetCursorPos(p.x, p.y);
}

void HidePointer() {
  // ShowBox puts the old cursor back before it calls here again; otherwise this would save the
  // null cursor and the real one would be lost.
  g.oldCursor = SetCursor(nullptr);
  // With the capture, mouse messages keep coming to this window, relative to its client area, even
  // when the pointer is outside it.
  SetCapture(g.hwnd);
  ClipCursor(nullptr);
  CentrePointer();
  // Moves queued ahead of any other input are stale; later ones are the user's steering.
  MSG m;
  while (PeekMessage(&m, nullptr, WM_KEYFIRST, WM_MOUSELAST, PM_NOREMOVE) &&
         m.message == WM_MOUSEMOVE)
    PeekMessage(&m, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE);
}

// A box inside the loop: the band comes off and the pointer and mouse are given back while it
// is up, since the box's own loop may repaint the window under the band.
void ShowBox(LPCSTR text, LPCSTR caption, UINT style) {
  // Expects the band to be on the screen: this drawing takes it off and the last one puts it back.
  DrawBand();
  ReleaseCapture();
  SetCursor(g.oldCursor);
  MessageBox(g.hwnd, text, caption, style);
  if (style & MB_ICONSTOP) MsgBeep();
  // Pending painting is done before the band returns. A paint over a drawn band would wipe parts
  // of it, and the next erase would then draw those parts instead.
  UpdateWindow(g.hwnd);
  HidePointer();
  DrawBand();
}

void Move(int dx, int dy) {
  // Worked out on a copy, because erasing needs the band exactly as it was drawn.
  RubberBand next = g.rb;
  int outcome = RubberApplyMove(&next, dx, dy);
  if (next.step != g.rb.step) MsgBeep();
  if (outcome == kRubberRefused) {
    // Even a refused movement may have slowed the step, and that is kept.
    g.rb.step = next.step;
    return;
  }
  DrawBand();
  g.rb = next;
  DrawBand();
}

// Changes the band's modes or pens between an erase and a draw.
template <typename F>
void Redrawn(F change) {
  DrawBand();
  change();
  DrawBand();
}

void CycleColour() {
  BandPen& p = CurrentPen();
  // A colour that is not in the table goes on to the first entry; the last entry wraps to it as
  // well.
  int next = 0;
  for (int i = 0; i < 16; ++i)
    if (kPenColours[i] == p.colour) next = (i + 1) % 16;
  p.colour = kPenColours[next];
  MakePen(&p);
}

void CycleStyle() {
  BandPen& p = CurrentPen();
  // Runs 0, 1, 2, 3, 4 and back to 0; a value outside the known styles also becomes solid.
  p.style = p.style >= 0 && p.style < kPenStyleCount - 1 ? p.style + 1 : PS_SOLID;
  // CreatePen draws broken styles only in pens of at most one pixel, so the thickness is dropped.
  if (p.style != PS_SOLID) p.width = 0;
  MakePen(&p);
}

// Distinct from both TRUE and FALSE, so either answer ends the loop.
constexpr int kGoOn = -1;

// Returns TRUE (select), FALSE (cancel) or kGoOn.
int OnKey(int vk) {
  switch (vk) {
    // Without this the lock keys would fall through to the table below and bring up the help.
    case VK_NUMLOCK:
    case VK_CAPITAL: return kGoOn;
    case VK_BACK:
      // Only the band and the speed go back; the pens and the zoom or pan mode stay as they are.
      Redrawn([] {
        g.rb.band = g.initial;
        g.rb.step = kFastStep;
      });
      return kGoOn;
    case VK_TAB:
      if (g.aspectMayFree) {
        Redrawn([] {
          // Free aspect has an effect only when zooming, so TAB leaves pan mode too.
          g.rb.zoom = TRUE;
          g.rb.freeAspect = !g.rb.freeAspect;
        });
      } else {
        ShowBox("<<<not available for the current mode>>>",
                "Zoom/Pan Cursor: Variable Aspect Ratio", MB_OK | MB_ICONSTOP);
      }
      return kGoOn;
    case VK_CLEAR:
    case '5':
    case VK_NUMPAD5:
      Redrawn([] {
        g.rb.zoom = !g.rb.zoom;
        // Leaving free aspect holds the shape the band has now.
        g.rb.freeAspect = FALSE;
      });
      return kGoOn;
    case VK_RETURN: return TRUE;
    case VK_ESCAPE:
    case VK_DELETE:
    case 'Q':
    case VK_DECIMAL: return FALSE;
    case VK_SPACE:
      // Mouse movement sets the step to 1, so after using the mouse one press brings the fast keys
      // back.
      g.rb.step = g.rb.step == 1 ? kFastStep : 1;
      MsgBeep();
      return kGoOn;
    case '1':
      if (!g.aspectMayFree) {
        MsgBeep();
        return kGoOn;
      }
      Redrawn([] {
        RECT& b = g.rb.band;
        // Makes a square from the height and keeps the left edge: 300 by 200 becomes 200 by 200.
        b.right = b.left + (b.bottom - b.top);
        g.rb.aspect = 1.0f;
        g.rb.freeAspect = TRUE;
        g.rb.zoom = TRUE;
      });
      return kGoOn;
    // WM_KEYDOWN carries a virtual key, which is the same for small and capital letters.
    case 'C': Redrawn(CycleColour); return kGoOn;
    case 'L': Redrawn(CycleStyle); return kGoOn;
    case 'T':
      Redrawn([] {
        BandPen& p = CurrentPen();
        p.width = (p.width + 1) % 10;
        MakePen(&p);
      });
      return kGoOn;
    // The band must be erased with the operation that drew it, hence the switch between the two
    // drawings.
    case 'R': Redrawn([] { g.rop = g.rop == R2_XORPEN ? R2_NOT : R2_XORPEN; }); return kGoOn;
    default: break;
  }
  int dx = 0, dy = 0;
  int what = RubberKeyMovement(vk, g.rb.zoom, &dx, &dy);
  if (what == kRubberKeyMove) Move(dx, dy);
  if (what == kRubberKeyHelp)
    ShowBox(kHelpText, "Help for Zoom/Pan cursor", MB_OK | MB_ICONINFORMATION);
  return kGoOn;
}

void OnTimer() {
  // The hint appears at count 1 and stays for five ticks (2.5 seconds), then the caption is blank
  // for one (0.5 seconds).
  g.captionCounter = (g.captionCounter + 1) % 6;
  if (g.captionCounter == 0) SetWindowText(g.hwnd, "");
  if (g.captionCounter == 1) SetWindowText(g.hwnd, kHintCaption);
}

void OnMouseMove(LPARAM lParam) {
  // The halves are signed: with the capture the pointer can be left of or above the client area,
  // where co-ordinates are negative.
  int dx = SHORT(LOWORD(lParam)) - g.centre.x;
  int dy = SHORT(HIWORD(lParam)) - g.centre.y;
  // Putting the pointer back causes a move message of its own, which arrives here as zero and ends
  // the exchange.
  if (dx == 0 && dy == 0) return;
  CentrePointer();
  // dx and dy are already pixels, so a larger step would multiply them.
  g.rb.step = 1;
  // Screen y grows downwards, but moving the mouse up should enlarge the band, as the Up key does.
  if (g.rb.zoom) dy = -dy;
  Move(dx, dy);
}

// Takes the next input; messages meant for others are kept to be posted again at the end.
int OnMessage(const MSG& m, std::vector<MSG>* others) {
  switch (m.message) {
    case WM_KEYDOWN: return OnKey(int(m.wParam));
    case WM_LBUTTONDOWN: return OnKey(VK_NUMPAD5);
    case WM_RBUTTONDOWN: return OnKey(VK_RETURN);
    case WM_MBUTTONDOWN: return OnKey(VK_ESCAPE);
    case WM_MOUSEMOVE: OnMouseMove(m.lParam); return kGoOn;
    case WM_TIMER:
      // Timers of other windows are dropped, not kept; they will tick again.
      if (m.hwnd == g.hwnd && m.wParam == kCaptionTimer) OnTimer();
      return kGoOn;
    case WM_SYSCOMMAND: return kGoOn;
    default:
      if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) return kGoOn;
      if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) return kGoOn;
      // WM_COMMAND is one such message: its number lies between the key and the mouse messages, so
      // RunLoop's filter removes it.
      others->push_back(m);
      return kGoOn;
  }
}

int RunLoop() {
  std::vector<MSG> others;
  int result = kGoOn;
  while (result == kGoOn) {
    MSG m;
    // Nothing is dispatched from this loop, so windows get no paint messages except inside
    // ShowBox.
    if (PeekMessage(&m, nullptr, WM_KEYFIRST, WM_MOUSELAST, PM_REMOVE)) {
      result = OnMessage(m, &others);
    } else if (PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) {
      // Something the band does not take (a paint, a message for later) is pending, so
      // waiting would return at once: yield a moment instead.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } else {
      WaitMessage();
    }
  }
  // Posted in the order they came, once no further input will be taken by the band.
  for (const MSG& m : others) PostMessage(m.hwnd, m.message, m.wParam, m.lParam);
  return result;
}

void Start(HWND hwnd, int mode, int labelPos, WORD zoomStyle, COLORREF zoomColour, WORD panStyle,
           COLORREF panColour) {
  // The order below matters: the caption is saved before the timer can replace it, the centre is
  // known before HidePointer uses it, and the pens and the band exist before the first drawing.
  g = Session{};
  g.hwnd = hwnd;
  g.labelPos = labelPos;
  int len = GetWindowTextLength(hwnd);
  g.caption = static_cast<char*>(MemAlloc(len + 1));
  GetWindowText(hwnd, g.caption, len + 1);
  SetTimer(hwnd, kCaptionTimer, 500, nullptr);
  g.aspectMayFree = mode == 3;
  // Mode 3 is the rectangle with a freeable aspect; modes 0 to 2 are the kinds themselves.
  g.rb.kind = mode == 3 ? kRubberRect : mode;
  RECT client;
  GetClientRect(hwnd, &client);
  int w = client.right - client.left, h = client.bottom - client.top;
  // A window without width gets 1, which avoids the division; one without height gets 0, which
  // MovedBand allows for.
  g.rb.aspect = w > 0 ? float(h) / float(w) : 1.0f;
  g.centre = POINT{w / 2, h / 2};
  g.dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  SetMapMode(g.dc, MM_TEXT);
  HidePointer();
  // SHORT keeps a negative style negative when it comes in a WORD (0xFFFF is -1), and CycleStyle
  // then goes on to solid.
  g.zoomPen = BandPen{SHORT(zoomStyle), zoomColour, 0, nullptr};
  g.panPen = BandPen{SHORT(panStyle), panColour, 0, nullptr};
  MakePen(&g.zoomPen);
  MakePen(&g.panPen);
  SelectObject(g.dc, GetStockObject(NULL_BRUSH));
  // The gaps of broken lines stay untouched instead of being filled with the background colour.
  SetBkMode(g.dc, TRANSPARENT);
  g.clientScreen = client;
  MapWindowPoints(hwnd, nullptr, reinterpret_cast<LPPOINT>(&g.clientScreen), 2);
  g.rb.band = RubberInitialBand(client);
  MapWindowPoints(hwnd, nullptr, reinterpret_cast<LPPOINT>(&g.rb.band), 2);
  g.initial = g.rb.band;
  DrawBand();
}

void Finish(RECT* out, BandPen* zoomPen, BandPen* panPen) {
  // Copied before the session is cleared at the end.
  if (zoomPen) *zoomPen = g.zoomPen;
  if (panPen) *panPen = g.panPen;
  KillTimer(g.hwnd, kCaptionTimer);
  SetWindowText(g.hwnd, g.caption);
  g.caption = static_cast<char*>(MemFree(g.caption));
  // The last erase needs the pens and the DC, so it precedes their release.
  DrawBand();
  RECT b = g.rb.band;
  MapWindowPoints(nullptr, g.hwnd, reinterpret_cast<LPPOINT>(&b), 2);
  if (out) *out = b;
  // A stock pen takes the place of any band pen in the DC, so that both can be deleted.
  SelectObject(g.dc, GetStockObject(BLACK_PEN));
  DeleteObject(g.zoomPen.pen);
  DeleteObject(g.panPen.pen);
  DeleteDC(g.dc);
  ReleaseCapture();
  SetCursor(g.oldCursor);
  // Clears hwnd, which lets the next band start.
  g = Session{};
}

}  // namespace

BOOL ViewZoomPanCursor(HWND hwnd, int mode, int labelPos, WORD zoomStyle, COLORREF zoomColour,
                       WORD panStyle, COLORREF panColour, RECT* out) {
  // A box inside the loop dispatches messages, which might ask for a second band: the one
  // module state allows one at a time.
  if (g.hwnd || !IsWindow(hwnd)) {
    MsgBeep();
    return FALSE;
  }
  Start(hwnd, mode, labelPos, zoomStyle, zoomColour, panStyle, panColour);
  int result = RunLoop();
  Finish(out, nullptr, nullptr);
  return result == TRUE;
}

BOOL ViewZoomPanCursorPens(HWND hwnd, int mode, int labelPos, PenRecord* zoomPen, PenRecord* panPen,
                           RECT* out, BOOL* pensChanged) {
  // Set first, so that a refused call also leaves a definite answer.
  if (pensChanged) *pensChanged = FALSE;
  if (g.hwnd || !IsWindow(hwnd)) {
    MsgBeep();
    return FALSE;
  }
  Start(hwnd, mode, labelPos, WORD(zoomPen->style), zoomPen->colour, WORD(panPen->style),
        panPen->colour);
  int result = RunLoop();
  BandPen zoom, pan;
  Finish(out, &zoom, &pan);
  // The band cycles colours and styles; the settings keep what the user left.
  auto keep = [pensChanged](PenRecord* record, const BandPen& pen) {
    // Both styles are compared as 16-bit values, the form they are stored in. The thickness is not
    // carried back.
    if (record->colour == pen.colour && SHORT(record->style) == SHORT(pen.style)) return;
    record->colour = pen.colour;
    record->style = SHORT(pen.style);
    if (pensChanged) *pensChanged = TRUE;
  };
  keep(zoomPen, zoom);
  keep(panPen, pan);
  return result == TRUE;
}

BOOL ViewSelectArea(HWND hwnd, WORD zoomStyle, COLORREF zoomColour, WORD panStyle,
                    COLORREF panColour, RECT* out) {
  RECT band{};
  // Label code 6 puts the size in the top left corner. After a cancel *out is not written, unlike
  // in ViewZoomPanCursor.
  if (!ViewZoomPanCursor(hwnd, 3, 6, zoomStyle, zoomColour, panStyle, panColour, &band))
    return FALSE;
  HDC dc = GetDC(hwnd);
  DPtoLP(dc, reinterpret_cast<LPPOINT>(&band), 2);
  ReleaseDC(hwnd, dc);
  RECT client;
  GetClientRect(hwnd, &client);
  RECT area{};
  IntersectRect(&area, &band, &client);
  if (out) *out = area;
  return area.left < area.right && area.top < area.bottom;
}
