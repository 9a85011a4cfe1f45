// Dialog 206 and the arithmetic of its normal-probability plot.
#include "layers/point_scale.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/desktop/help.h"
#include "layers/bob.h"
#include "layers/fdl.h"
#include "library/bytes.h"
#include "library/dlgfield.h"
#include "library/msg.h"
#include "library/shell.h"
#include "library/stats.h"
#include "library/strings.h"
#include "library/wndutil.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/user.h"
#include "resources/objects_ids.h"

// Under log10 a value of zero or less has no logarithm, so it is put at 0.0, the place of the
// value 1. Axes, points and limit lines go through this function, so they share one scale.
double PointScaleX(float value, bool log10) {
  if (!log10) return value;
  return value > 0 ? std::log10(double(value)) : 0.0;
}

// Fits the axes to the data: x spans the transformed values, y is a symmetric range of normal
// quantiles. For values 1 to 100 with log10 and a width of 200, x runs from 0 to 2 and xFactor is
// 100 pixels per unit.
PointScalePlot PointScaleAxes(const std::vector<float>& values, bool log10, int width, int height) {
  // A plot at least one pixel each way keeps both factors above zero, and PointScaleAt divides by
  // them.
  PointScalePlot p;
  p.width = std::max(1, width);
  p.height = std::max(1, height);
  if (!values.empty()) {
    p.xMin = DBL_MAX;
    p.xMax = -DBL_MAX;
    for (float v : values) {
      double x = PointScaleX(v, log10);
      p.xMin = std::min(p.xMin, x);
      p.xMax = std::max(p.xMax, x);
    }
  }
  // Equal or nearly equal values would give a zero width and a division by zero below, so the
  // range is widened by half its magnitude each way: if all values are 5 it becomes 2.5 to 7.5, if
  // all are 0 it becomes -0.5 to 0.5.
  if (!(p.xMax - p.xMin > 1e-12 * std::max(1.0, std::fabs(p.xMax)))) {
    double half = std::fabs(p.xMin) > 0 ? 0.5 * std::fabs(p.xMin) : 0.5;
    p.xMin -= half;
    p.xMax += half;
  }
  const std::int32_t n = static_cast<std::int32_t>(values.size());
  // Position 0 belongs to the largest value, so its quantile sets the height of the axis. It is
  // rounded up to a whole number, and at least 1: 2.3 gives an axis from -3 to 3.
  double top = n > 0 ? StatInverseNormal(StatPlotPosition(0, n)) : 1;
  p.yMax = std::max(1.0, std::ceil(top));
  p.yMin = -p.yMax;
  p.xFactor = p.width / (p.xMax - p.xMin);
  p.yFactor = p.height / (p.yMax - p.yMin);
  return p;
}

// The values are taken by copy because they are sorted here; the caller's vector keeps its file
// order. The result holds pixels relative to the plot's top left corner, largest value first.
std::vector<POINT> PointScalePoints(std::vector<float> values, const PointScalePlot& plot,
                                    bool log10) {
  // The plotting positions take the values in decreasing order, whatever the file's order.
  std::sort(values.begin(), values.end(), [](float a, float b) { return a > b; });
  std::vector<POINT> out;
  const std::int32_t n = static_cast<std::int32_t>(values.size());
  for (std::int32_t i = 0; i < n; ++i) {
    double x = (PointScaleX(values[std::size_t(i)], log10) - plot.xMin) * plot.xFactor;
    // Pixels grow downwards and quantiles upwards, hence the subtraction from yMax. With yMax 3
    // and a yFactor of 50, quantile 1 lies at y = 100.
    double y = (plot.yMax - StatInverseNormal(StatPlotPosition(i, n))) * plot.yFactor;
    out.push_back({static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(y))});
  }
  return out;
}

// The inverse of PointScalePoints: it turns a pixel back into a value and a quantile. With xMin 0,
// xFactor 100 and log10, x = 150 gives 10^1.5, about 31.6; the power brings z back to the data's
// own units.
PointScaleReadout PointScaleAt(const PointScalePlot& plot, bool log10, int x, int y) {
  PointScaleReadout r;
  double v = plot.xMin + x / plot.xFactor;
  r.z = log10 ? std::pow(10.0, v) : v;
  r.quantile = plot.yMax - y / plot.yFactor;
  r.probability = StatNormalCdf(r.quantile);
  return r;
}

// Returns an empty string when the curve is acceptable, otherwise the message of the first rule
// broken.
std::string PointScaleCheck(float sizeMin, float sizeMax, float valueMin, float valueMax,
                            float exponent) {
  // Equal value limits pass only with an exponent of 0.
  if (exponent != 0 && std::fabs(valueMax - valueMin) < FLT_EPSILON)
    return "Error: if E is not 0, Zmin can not equal Zmax";
  if (valueMin > valueMax) return "Error: Zmin must be less than Zmax";
  // The sign of a size selects its unit, so the two may not mix signs; a zero goes with either.
  if ((sizeMin < 0 && sizeMax > 0) || (sizeMin > 0 && sizeMax < 0))
    return "Error: Dmin & Dmax must have the same sign\n  > 0 : mm (not scaled)\n  < 0 : map "
           "projection metres (will be scaled)";
  return "";
}

namespace {

struct Scheme {
  COLORREF background, grid, lines, points;
};
// The table's length must agree with the modulus in the IDC_PSC_COLOURS case, which steps through
// it.
constexpr Scheme kSchemes[3] = {
    {RGB(255, 255, 0), RGB(0, 0, 255), RGB(255, 0, 0), RGB(0, 0, 0)},
    {RGB(0, 255, 255), RGB(0, 0, 255), RGB(0, 0, 127), RGB(0, 0, 0)},
    {RGB(255, 255, 255), RGB(0, 0, 255), RGB(255, 0, 0), RGB(0, 0, 0)},
};

// The state of one open dialog. It lives on the stack of EditPointScaleFactors for as long as the
// modal dialog runs, and the window reaches it through DWLP_USER.
struct Run {
  std::string caption;
  FdlEntry* entry = nullptr;
  // Points to the working copy in EditPointScaleFactors, not to the caller's style.
  PointStyle* copy = nullptr;
  int index = 0;
  bool hasData = false;
  bool log10 = false;
  int scheme = 0;
  std::vector<float> values;
  // Rewritten by Paint whenever there is data and read by Mouse, so a readout matches the axes
  // last drawn.
  PointScalePlot plot;
  HWND dlg = nullptr;
};

// Null until Init has stored the pointer; the dialog procedure leaves messages that come earlier
// unhandled.
Run* RunOf(HWND dlg) { return reinterpret_cast<Run*>(GetWindowLongPtr(dlg, DWLP_USER)); }

// The style's values in file order, from its first point.
std::vector<float> ReadValues(const FdlEntry* entry, int index, std::int32_t first) {
  std::vector<float> values;
  if (first <= 0) return values;
  FileByteSource source(entry->path.c_str());
  if (!source.IsOpen()) return values;
  BobStream s;
  s.source = &source;
  s.position = static_cast<std::uint64_t>(first);
  const BobHeader* h = BobHeaderOf(entry);
  BobPointRecord p;
  // Any result other than 1 ends the loop, and the values read up to then are kept.
  while (BobReadNextPoint(s, entry->version[0], std::uint64_t(h->endOfRecords), index, &p,
                          nullptr) == 1)
    values.push_back(p.value);
  return values;
}

void SetFields(HWND dlg, const PointStyle& s) {
  DlgSetFloatField(dlg, IDC_PSC_SMIN, s.sizeMin);
  DlgSetFloatField(dlg, IDC_PSC_SMAX, s.sizeMax);
  DlgSetFloatField(dlg, IDC_PSC_ZMIN, s.valueMin);
  DlgSetFloatField(dlg, IDC_PSC_ZMAX, s.valueMax);
  DlgSetFloatField(dlg, IDC_PSC_E, s.exponent);
}

// Relies on three consecutive control ids: the first stands for 1, the second for 0, the third for
// -1. With none checked the answer is 1.
int RadioOf(HWND dlg, int first) {
  if (IsDlgButtonChecked(dlg, first + 2)) return -1;
  if (IsDlgButtonChecked(dlg, first + 1)) return 0;
  return 1;
}

// The reverse of RadioOf. Any positive mode checks the first button, so a 2 would be read back as
// 1.
void SetRadio(HWND dlg, int first, int mode) {
  CheckRadioButton(dlg, first, first + 2, mode > 0 ? first : mode == 0 ? first + 1 : first + 2);
}

void FillStatistics(Run* run) {
  HWND dlg = run->dlg;
  const StatSummary& s = run->copy->stats;
  char text[80];
  DlgSetItemTextF(dlg, IDC_PSC_N, "%ld", long(s.count));
  DlgSetItemTextF(dlg, IDC_PSC_RANGE, "[ %g , %g ]", double(s.range.min), double(s.range.max));
  DlgSetItemTextF(dlg, IDC_PSC_MEAN, "%g", double(s.mean));
  DlgSetItemTextF(dlg, IDC_PSC_DEVIATION, "+/-  %g", double(s.deviation));
  // Bounded by the array's size as well as by the stored count. Levels are fractions shown as per
  // cent: 0.25 becomes "25.00 %".
  for (int k = 0; k < s.classCount && k < kStatClassCount; ++k) {
    std::snprintf(text, sizeof text, "%6.2f %% | %g", double(s.classes[k].level) * 100,
                  double(s.classes[k].value));
    for (char* p = text; *p == '0' || *p == ' '; ++p)
      if (*p == '0' && p[1] != '.') *p = ' ';
    SendDlgItemMessage(dlg, IDC_PSC_PERCENTILES, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
}

void Paint(Run* run, HDC dc, RECT r) {
  const Scheme& c = kSchemes[run->scheme];
  HBRUSH background = CreateSolidBrush(c.background);
  HPEN outline = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HGDIOBJ oldBrush = SelectObject(dc, background), oldPen = SelectObject(dc, outline);
  Rectangle(dc, r.left, r.top, r.right, r.bottom);
  // The old objects go back into the DC before the deletes, since GDI objects must not be deleted
  // while selected.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(background);
  DeleteObject(outline);
  if (!run->hasData) return;
  // The axes are worked out afresh at each paint, so a changed log10 setting or control size needs
  // nothing more than a repaint.
  run->plot = PointScaleAxes(run->values, run->log10, r.right - r.left, r.bottom - r.top);
  const PointScalePlot& p = run->plot;
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  const int textHeight = int(tm.tmHeight);
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldText = SetTextColor(dc, c.grid);
  // Starts one above yMin, so no line is drawn on the bottom edge: with an axis from -3 to 3 the
  // lines run from -2 to 3. A taller axis still gets only -3 to 3.
  for (int q = int(p.yMin) + 1; q <= int(p.yMax); ++q) {
    if (q < -3 || q > 3) continue;
    HPEN pen = CreatePen(q == 0 ? PS_SOLID : PS_DOT, 1, c.grid);
    HGDIOBJ old = SelectObject(dc, pen);
    int y = r.top + int(std::lround((p.yMax - q) * p.yFactor));
    MoveToEx(dc, r.left, y, nullptr);
    LineTo(dc, r.right, y);
    SelectObject(dc, old);
    DeleteObject(pen);
    // The quantiles' numbers at the left edge; at 0 the letters "n" over "q" instead.
    if (q != 0) {
      char number[8];
      std::snprintf(number, sizeof number, "%d", q);
      TextOut(dc, r.left + 2, y - textHeight / 2, number, int(std::strlen(number)));
    } else {
      TextOut(dc, r.left + 2, y - textHeight, "n", 1);
      TextOut(dc, r.left + 2, y, "q", 1);
    }
  }
  SetTextColor(dc, oldText);
  SetBkMode(dc, oldMode);
  HPEN lines = CreatePen(PS_SOLID, 1, c.lines);
  HGDIOBJ old = SelectObject(dc, lines);
  // The limits take the same transform and factor as the points, so the two vertical lines stand
  // where points of those values would.
  int x0 = r.left +
           int(std::lround((PointScaleX(run->copy->valueMin, run->log10) - p.xMin) * p.xFactor));
  int x1 = r.left +
           int(std::lround((PointScaleX(run->copy->valueMax, run->log10) - p.xMin) * p.xFactor));
  int mid = (r.top + r.bottom) / 2;
  MoveToEx(dc, x0, r.top, nullptr);
  LineTo(dc, x0, r.bottom);
  MoveToEx(dc, x1, r.top, nullptr);
  LineTo(dc, x1, r.bottom);
  MoveToEx(dc, x0, mid, nullptr);
  LineTo(dc, x1, mid);
  SelectObject(dc, old);
  DeleteObject(lines);
  // Read from the check box at each paint, so switching it only calls for a repaint. Without it
  // each point becomes a cross five pixels wide.
  bool dots = IsDlgButtonChecked(run->dlg, IDC_PSC_DOTS);
  for (const POINT& pt : PointScalePoints(run->values, p, run->log10)) {
    int x = r.left + pt.x, y = r.top + pt.y;
    SetPixel(dc, x, y, c.points);
    if (!dots)
      for (int d = 1; d <= 2; ++d) {
        SetPixel(dc, x - d, y, c.points);
        SetPixel(dc, x + d, y, c.points);
        SetPixel(dc, x, y - d, c.points);
        SetPixel(dc, x, y + d, c.points);
      }
  }
}

// Invalidating the owner-drawn control makes Windows send WM_DRAWITEM to the dialog, which leads
// to Paint.
void Repaint(Run* run) { InvalidateRect(GetDlgItem(run->dlg, IDC_PSC_PLOT), nullptr, TRUE); }

// The point of a mouse message in the plot's client co-ordinates; false outside it.
bool PlotPoint(Run* run, LPARAM lParam, POINT* p) {
  HWND plot = GetDlgItem(run->dlg, IDC_PSC_PLOT);
  // LOWORD and HIWORD are unsigned; the casts to short keep negative co-ordinates negative, so
  // that the test below can reject them.
  p->x = static_cast<short>(LOWORD(lParam));
  p->y = static_cast<short>(HIWORD(lParam));
  // The mouse messages reach the dialog in its own client co-ordinates, while the plot's pixels
  // count from the control's corner.
  MapWindowPoints(run->dlg, plot, p, 1);
  RECT r;
  GetClientRect(plot, &r);
  return run->hasData && p->x >= 0 && p->y >= 0 && p->x < r.right && p->y < r.bottom;
}

// Shows the readout under the cursor; a left click also sets the lower value limit and a right
// click the upper one. The limits are not compared here but in Ok.
void Mouse(Run* run, UINT msg, LPARAM lParam) {
  POINT p;
  if (!PlotPoint(run, lParam, &p)) return;
  SetCursor(LoadCursor(nullptr, IDC_CROSS));
  PointScaleReadout r = PointScaleAt(run->plot, run->log10, p.x, p.y);
  DlgSetItemTextF(run->dlg, IDC_PSC_Z, "%g", r.z);
  DlgSetItemTextF(run->dlg, IDC_PSC_NQ, "%g", r.quantile);
  DlgSetItemTextF(run->dlg, IDC_PSC_CP, "%g", r.probability);
  if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN) {
    int id = msg == WM_LBUTTONDOWN ? IDC_PSC_ZMIN : IDC_PSC_ZMAX;
    float& field = msg == WM_LBUTTONDOWN ? run->copy->valueMin : run->copy->valueMax;
    field = static_cast<float>(r.z);
    DlgSetFloatField(run->dlg, id, field);
    Repaint(run);
  }
}

// Expects the ids from IDC_PSC_SMIN to IDC_PSC_E to be consecutive and in the order of both
// arrays, since the offset from the first id is the index.
BOOL ReadField(Run* run, int id) {
  static const LPCSTR kNames[] = {"minimum size", "maximum size", "min value", "max value",
                                  "exponent"};
  float* fields[] = {&run->copy->sizeMin, &run->copy->sizeMax, &run->copy->valueMin,
                     &run->copy->valueMax, &run->copy->exponent};
  int k = id - IDC_PSC_SMIN;
  return DlgReadFloatField(run->dlg, id, kNames[k], fields[k], nullptr, nullptr);
}

void Ok(Run* run) {
  BOOL any = FALSE;
  // ReadField stands before "|| any" so that it runs for each field; the other way round, the
  // first success would skip the remaining fields.
  for (int id = IDC_PSC_SMIN; id <= IDC_PSC_E; ++id) any = ReadField(run, id) || any;
  if (!any) return;
  const PointStyle& s = *run->copy;
  std::string problem = PointScaleCheck(s.sizeMin, s.sizeMax, s.valueMin, s.valueMax, s.exponent);
  if (!problem.empty()) {
    MsgBoxF(run->dlg, run->copy->name, MB_OK | MB_ICONSTOP, "%s", problem.c_str());
    // The dialog stays open with the entered values still in the working copy, so they can be
    // corrected.
    return;
  }
  // The layer's rules change only once the curve is accepted.
  run->entry->symbolBelowMin = static_cast<std::int16_t>(RadioOf(run->dlg, IDC_PSC_BELOW_SCALE));
  run->entry->symbolAboveMax = static_cast<std::int16_t>(RadioOf(run->dlg, IDC_PSC_ABOVE_SCALE));
  // The result 1 is what makes EditPointScaleFactors hand the curve back.
  EndDialog(run->dlg, 1);
}

BOOL Init(HWND dlg, Run* run) {
  // Stored before the controls are filled, because setting an edit field's text sends WM_COMMAND
  // back to this dialog, and its handler needs the Run.
  SetWindowLongPtr(dlg, DWLP_USER, reinterpret_cast<LONG_PTR>(run));
  run->dlg = dlg;
  SetWindowText(dlg, run->caption.c_str());
  SetFields(dlg, *run->copy);
  SetRadio(dlg, IDC_PSC_BELOW_SCALE, run->entry->symbolBelowMin);
  SetRadio(dlg, IDC_PSC_ABOVE_SCALE, run->entry->symbolAboveMax);
  CheckDlgButton(dlg, IDC_PSC_LOG, run->log10 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dlg, IDC_PSC_DOTS, BST_CHECKED);
  WndSetSystemFont(dlg, IDC_PSC_PERCENTILES, TRUE);
  run->hasData = run->copy->stats.count > 0;
  if (run->hasData) {
    run->values = ReadValues(run->entry, run->index, run->copy->firstPoint);
    // A positive count in the statistics is not enough: if no value could be read, the dialog
    // counts as having no data.
    run->hasData = !run->values.empty();
  }
  if (run->hasData) {
    FillStatistics(run);
  } else {
    // Without data the controls in this id range are disabled, while the curve's fields stay
    // usable. Ids in the range without a control are skipped.
    for (int id = IDC_PSC_FRAME; id <= IDC_PSC_CP; ++id)
      if (HWND item = GetDlgItem(dlg, id)) EnableWindow(item, FALSE);
  }
  return TRUE;
}

INT_PTR DLGPROCPOINTSCALE(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) return Init(dlg, reinterpret_cast<Run*>(lParam));
  Run* run = RunOf(dlg);
  if (!run) return FALSE;
  switch (msg) {
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item->CtlID != IDC_PSC_PLOT) return FALSE;
      Paint(run, item->hDC, item->rcItem);
      return TRUE;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: Mouse(run, msg, lParam); return TRUE;
    case WM_COMMAND: {
      int id = LOWORD(wParam), code = HIWORD(wParam);
      if (id >= IDC_PSC_SMIN && id <= IDC_PSC_E) {
        // A field is read when it loses the focus. Only the two value limits appear in the plot,
        // so the sizes and the exponent need no repaint.
        if (code == EN_KILLFOCUS && ReadField(run, id) &&
            (id == IDC_PSC_ZMIN || id == IDC_PSC_ZMAX))
          Repaint(run);
        return TRUE;
      }
      switch (id) {
        case IDOK: Ok(run); return TRUE;
        case IDCANCEL: EndDialog(dlg, 0); return TRUE;
        case IDC_PSC_COLOURS:
          run->scheme = (run->scheme + 1) % 3;
          Repaint(run);
          return TRUE;
        case IDC_PSC_LOG:
          run->log10 = IsDlgButtonChecked(dlg, IDC_PSC_LOG);
          Repaint(run);
          return TRUE;
        case IDC_PSC_DOTS: Repaint(run); return TRUE;
        case IDC_PSC_HELP: HelpShowCommonDialogTopic(dlg, IDC_PSC_HELP); return TRUE;
        default: return DlgHandleHiddenDefault(dlg, wParam);
      }
    }
    default: return FALSE;
  }
}

}  // namespace

// Returns 1 with *copy updated after an accepted OK, and 0 with *copy untouched on Cancel or when
// the dialog could not be made. The entry's two symbol rules do not pass through copy: Ok writes
// them into the entry directly.
int EditPointScaleFactors(HWND window, LPCSTR caption, FdlEntry* entry, PointStyle* copy,
                          int styleIndex) {
  Run run;
  run.caption = caption ? caption : std::string("Point scale factors for '") + copy->name + "'";
  run.entry = entry;
  PointStyle working = *copy;
  run.copy = &working;
  run.index = styleIndex;
  INT_PTR result = DialogBoxParam(GetAppInstance(), MAKEINTRESOURCE(IDD_POINT_SCALE), window,
                                  DLGPROCPOINTSCALE, reinterpret_cast<LPARAM>(&run));
  if (result != 1) return 0;
  *copy = working;
  return 1;
}
