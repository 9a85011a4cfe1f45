// The combo-box class over QComboBox: drop-down lists, drop-downs and simple combos with
// their item messages, the edit text, and the selection and drop-down notifications.
#include <strings.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "platform/controls/control_internal.h"
#include "platform/gdi.h"
#include "platform/gdi/dc_internal.h"
#include "platform/user.h"
#include "platform/window/window_internal.h"

using namespace kp;

namespace {

// With strings the text is the item and data is an extra value; without them the value passed on
// insertion goes into data and text stays empty.
struct CbItem {
  std::string text;
  DWORD_PTR data = 0;
};

// items and the rows of box run in parallel: row i shows items[i]. Code that adds or removes one
// must do the same to the other, or indices from Qt will pick the wrong item.
struct CbState {
  HWND hwnd = nullptr;
  QComboBox* box = nullptr;
  std::vector<CbItem> items;
  // Raised while the program itself changes the box; the activated handler returns at once while
  // it is set.
  bool internal = false;
  bool dropped = false;
  std::string setBytes;  // the edit text the program set, while the user left it alone
  // What the box showed when setBytes was stored. EditText compares the two to tell whether the
  // user has typed since.
  QString setShown;
  int itemHeight = 16;    // owner-drawn list items
  int fieldHeight = 16;   // the owner-drawn selection field
  int droppedHeight = 0;  // the height the template gave: the open list's
};

std::unordered_map<HWND, std::unique_ptr<CbState>> g_combos;

CbState* Cb(HWND hwnd) {
  auto it = g_combos.find(hwnd);
  return it == g_combos.end() ? nullptr : it->second.get();
}

// The low two style bits hold the kind: simple 1, drop-down 2, drop-down list 3. The first two
// have an edit field.
DWORD Kind(HWND hwnd) { return CtlStyle(hwnd) & 3; }
bool Editable(HWND hwnd) { return Kind(hwnd) != CBS_DROPDOWNLIST; }
int Count(const CbState* s) { return int(s->items.size()); }
bool Valid(const CbState* s, WPARAM i) { return i < s->items.size(); }
bool OwnerDraw(HWND hwnd) { return CtlStyle(hwnd) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE); }
// An owner-drawn combo without CBS_HASSTRINGS holds bare values, so lParam must not be read as a
// text pointer there.
bool HasStrings(HWND hwnd) { return !OwnerDraw(hwnd) || (CtlStyle(hwnd) & CBS_HASSTRINGS); }

// Asks the owner to draw item `i` (-1: none) of an owner-drawn combo into `size` pixels.
QImage OwnerDrawn(CbState* s, int i, QSize size, bool selected, bool field) {
  // At least 1 x 1, because a QImage of zero size is null and cannot be drawn on.
  QImage img(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  COLORREF back = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
  img.fill(QColor(GetRValue(back), GetGValue(back), GetBValue(back)));
  HDC dc = DcCreateForImage(&img, s->hwnd);
  CtlDrawItem item;
  item.type = ODT_COMBOBOX;
  // For no item, -1 becomes 0xFFFFFFFF, and data below is 0 instead of a read outside items.
  item.item = UINT(i);
  item.state = (selected ? ODS_SELECTED : 0) | (field ? ODS_COMBOBOXEDIT : 0);
  item.dc = dc;
  SetRect(&item.rect, 0, 0, img.width(), img.height());
  item.data = i >= 0 && i < Count(s) ? s->items[size_t(i)].data : 0;
  CtlSendDrawItem(s->hwnd, item);
  DcDestroyInternal(dc);
  return img;
}

// Has the owner draw the rows of the open list. It keeps the window handle and looks the state up
// on each call, since the state can be erased while Qt still holds the delegate.
class OwnerDelegate : public QStyledItemDelegate {
 public:
  OwnerDelegate(HWND hwnd, QObject* parent) : QStyledItemDelegate(parent), hwnd_(hwnd) {}
  void paint(QPainter* p, const QStyleOptionViewItem& opt,
             const QModelIndex& index) const override {
    CbState* s = Cb(hwnd_);
    if (!s) return;
    bool sel = opt.state & QStyle::State_Selected;
    p->drawImage(opt.rect.topLeft(), OwnerDrawn(s, index.row(), opt.rect.size(), sel, false));
  }
  QSize sizeHint(const QStyleOptionViewItem& opt, const QModelIndex&) const override {
    CbState* s = Cb(hwnd_);
    return QSize(opt.rect.width(), s ? s->itemHeight : 16);
  }

 private:
  HWND hwnd_;
};

// Asks the parent for two heights: item -1 is the selection field, item 0 stands for every list
// row. A parent that does not answer leaves the font height set beforehand, and an answer of 0 is
// raised to 1.
void Measure(CbState* s) {
  for (int which : {-1, 0}) {
    MEASUREITEMSTRUCT mis;
    mis.CtlType = ODT_COMBOBOX;
    mis.CtlID = UINT(CtlId(s->hwnd));
    mis.itemID = UINT(which);
    mis.itemHeight = UINT(s->box->fontMetrics().height());
    SendMessage(CtlParent(s->hwnd), WM_MEASUREITEM, WPARAM(mis.CtlID),
                reinterpret_cast<LPARAM>(&mis));
    (which < 0 ? s->fieldHeight : s->itemHeight) = std::max(1, int(mis.itemHeight));
  }
}

class ComboWidget : public QComboBox {
 public:
  ComboWidget(HWND hwnd, QWidget* parent) : QComboBox(parent), hwnd_(hwnd) {}
  void paintEvent(QPaintEvent* e) override {
    CbState* s = Cb(hwnd_);
    // An editable combo shows a line edit in its field, so only a drop-down list has its field
    // drawn by the owner.
    if (!s || !OwnerDraw(hwnd_) || isEditable()) {
      QComboBox::paintEvent(e);
      return;
    }
    // The frame and arrow as the style draws them, the selection field by the owner.
    QStylePainter p(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    opt.currentText.clear();
    p.drawComplexControl(QStyle::CC_ComboBox, opt);
    QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    p.drawImage(field.topLeft(), OwnerDrawn(s, currentIndex(), field.size(), hasFocus(), true));
  }
  void showPopup() override {
    // The flag and the notice come before the list opens, so a CBN_DROPDOWN handler already sees
    // CB_GETDROPPEDSTATE as true and can still fill the list.
    if (CbState* s = Cb(hwnd_)) s->dropped = true;
    CtlNotify(hwnd_, CBN_DROPDOWN);
    QComboBox::showPopup();
  }
  void hidePopup() override {
    QComboBox::hidePopup();
    CbState* s = Cb(hwnd_);
    // Qt may call hidePopup with no list open; the flag limits CBN_CLOSEUP to one for each
    // opening.
    if (s && s->dropped) {
      s->dropped = false;
      CtlNotify(hwnd_, CBN_CLOSEUP);
    }
  }

 private:
  HWND hwnd_;
};

// Selects without notifying the parent. i must be -1 or a valid index, since items is read without
// a check; callers test it first.
void SetCurrent(CbState* s, int i) {
  s->internal = true;
  s->box->setCurrentIndex(i);
  // Clearing the selection also has to empty the edit field.
  if (i < 0 && s->box->lineEdit()) s->box->lineEdit()->clear();
  s->internal = false;
  if (i >= 0) {
    s->setBytes = s->items[size_t(i)].text;
    s->setShown = s->box->currentText();
  }
}

// The text as the program knows it. While the box still shows setShown, the bytes last set are
// returned unchanged, so a text is not altered by a trip through Qt's Unicode; once the user edits
// it, the shown text is converted.
std::string EditText(const CbState* s) {
  if (!Editable(s->hwnd)) {
    int i = s->box->currentIndex();
    return i >= 0 && i < Count(s) ? s->items[size_t(i)].text : std::string();
  }
  QString q = s->box->currentText();
  return q == s->setShown ? s->setBytes : CtlFromQt(q);
}

// A negative `at` means append, or the sorted place under CBS_SORT. An explicit position is taken
// as it is, even in a sorted combo. Returns the index used, or CB_ERR when it lies past the end.
LRESULT Insert(CbState* s, int at, LPARAM lParam) {
  CbItem item;
  LPCSTR text = reinterpret_cast<LPCSTR>(lParam);
  if (HasStrings(s->hwnd))
    item.text = text ? text : "";
  else
    item.data = DWORD_PTR(lParam);
  if (at < 0) {
    at = Count(s);
    if ((CtlStyle(s->hwnd) & CBS_SORT) && HasStrings(s->hwnd)) {
      // After the items that sort before it or equal it, without regard to case.
      auto after = std::upper_bound(s->items.begin(), s->items.end(), item,
                                    [](const CbItem& a, const CbItem& b) {
                                      return strcasecmp(a.text.c_str(), b.text.c_str()) < 0;
                                    });
      at = int(after - s->items.begin());
    }
  }
  if (at > Count(s)) return CB_ERR;
  s->items.insert(s->items.begin() + at, item);
  // Read before insertItem, which may move Qt's own index. The selection then stays on the same
  // item: with item 2 selected, an insert at 1 selects 3 and an insert at 3 leaves 2; -1 stays -1.
  int keep = s->box->currentIndex();
  s->internal = true;
  // An item without strings still gets a blank row, which keeps rows and items in step.
  s->box->insertItem(at, CtlToQt(item.text));
  // Qt selects the first item put into an empty box; the platform selects nothing.
  s->box->setCurrentIndex(keep >= at ? keep + 1 : keep);
  s->internal = false;
  return at;
}

// Searches from the item after `start` and wraps round, so `start` itself is tried last. With 5
// items and start 3 the order is 4, 0, 1, 2, 3; a start of -1 or past the end begins at 0. An
// empty text matches the first item tried unless `exact` is set.
LRESULT Find(const CbState* s, WPARAM start, LPARAM lParam, bool exact) {
  int n = Count(s);
  if (n == 0) return CB_ERR;
  LPCSTR text = HasStrings(s->hwnd) ? reinterpret_cast<LPCSTR>(lParam) : nullptr;
  const char* want = text ? text : "";
  int first = std::intptr_t(start) < 0 || int(start) >= n ? 0 : int(start) + 1;
  for (int k = 0; k < n; ++k) {
    int i = (first + k) % n;
    if (!HasStrings(s->hwnd)) {
      if (s->items[size_t(i)].data == DWORD_PTR(lParam)) return i;
      continue;
    }
    const std::string& t = s->items[size_t(i)].text;
    if (exact ? strcasecmp(t.c_str(), want) == 0
              : strncasecmp(t.c_str(), want, std::strlen(want)) == 0)
      return i;
  }
  return CB_ERR;
}

LRESULT ItemMessage(CbState* s, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case CB_ADDSTRING: return Insert(s, -1, lParam);
    case CB_INSERTSTRING:
      // -1 becomes the count, which appends without sorting. The cap keeps a huge index from
      // turning negative as an int and being taken for "append"; it then fails in Insert as past
      // the end.
      return Insert(s,
                    std::intptr_t(wParam) < 0 ? Count(s) : int(std::min<WPARAM>(wParam, 1u << 30)),
                    lParam);
    case CB_DELETESTRING:
      if (!Valid(s, wParam)) return CB_ERR;
      s->items.erase(s->items.begin() + std::ptrdiff_t(wParam));
      s->internal = true;
      s->box->removeItem(int(wParam));
      s->internal = false;
      // Answers with the number of items left, not with the index removed.
      return Count(s);
    case CB_RESETCONTENT:
      s->items.clear();
      s->internal = true;
      s->box->clear();
      s->internal = false;
      return CB_OKAY;
    case CB_GETCOUNT: return Count(s);
    case CB_GETLBTEXT: {
      if (!Valid(s, wParam)) return CB_ERR;
      if (!HasStrings(s->hwnd)) {
        if (lParam)
          std::memcpy(reinterpret_cast<void*>(lParam), &s->items[wParam].data, sizeof(DWORD_PTR));
        return LRESULT(sizeof(DWORD_PTR));
      }
      const std::string& t = s->items[wParam].text;
      // Copies the text with its zero into a buffer whose size is not known here; the caller must
      // make room for CB_GETLBTEXTLEN plus one. The length returned leaves out the zero.
      if (lParam) std::memcpy(reinterpret_cast<char*>(lParam), t.c_str(), t.size() + 1);
      return LRESULT(t.size());
    }
    case CB_GETLBTEXTLEN: return Valid(s, wParam) ? LRESULT(s->items[wParam].text.size()) : CB_ERR;
    case CB_GETITEMDATA: return Valid(s, wParam) ? LRESULT(s->items[wParam].data) : CB_ERR;
    case CB_SETITEMDATA:
      if (!Valid(s, wParam)) return CB_ERR;
      s->items[wParam].data = DWORD_PTR(lParam);
      return CB_OKAY;
    case CB_FINDSTRING: return Find(s, wParam, lParam, false);
    case CB_FINDSTRINGEXACT: return Find(s, wParam, lParam, true);
    default: return CB_ERR;
  }
}

LRESULT ComboMessage(CbState* s, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case CB_SETCURSEL:
      // Clearing the selection answers CB_ERR even though it worked. An invalid index gives the
      // same answer but leaves the selection as it was.
      if (std::intptr_t(wParam) == -1) {
        SetCurrent(s, -1);
        return CB_ERR;
      }
      if (!Valid(s, wParam)) return CB_ERR;
      SetCurrent(s, int(wParam));
      return LRESULT(wParam);
    case CB_GETCURSEL: return s->box->currentIndex() >= 0 ? s->box->currentIndex() : CB_ERR;
    case CB_SELECTSTRING: {
      LRESULT i = Find(s, wParam, lParam, false);
      if (i != CB_ERR) SetCurrent(s, int(i));
      return i;
    }
    case CB_LIMITTEXT:
      // A limit of 0 means the largest, 32767 characters. A drop-down list has no line edit, so
      // there is nothing to limit.
      if (s->box->lineEdit()) s->box->lineEdit()->setMaxLength(wParam ? int(wParam) : 32767);
      return TRUE;
    case CB_SHOWDROPDOWN:
      if (wParam)
        s->box->showPopup();
      else
        s->box->hidePopup();
      return TRUE;
    case CB_GETDROPPEDSTATE: return s->dropped;
    case CB_GETDROPPEDCONTROLRECT: {
      if (!lParam) return CB_ERR;
      RECT* r = reinterpret_cast<RECT*>(lParam);
      GetWindowRect(s->hwnd, r);
      // The rectangle includes the open list: a combo closed to 24 pixels whose template gave 120
      // reports top + 120.
      r->bottom = r->top + std::max<LONG>(r->bottom - r->top, s->droppedHeight);
      return CB_OKAY;
    }
    case CB_GETEDITSEL: {
      QLineEdit* e = s->box->lineEdit();
      // With no selection, both ends are the cursor position.
      int a = e && e->hasSelectedText() ? e->selectionStart() : e ? e->cursorPosition() : 0;
      int b = e && e->hasSelectedText() ? e->selectionEnd() : a;
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = DWORD(a);
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = DWORD(b);
      return MAKELRESULT(WORD(a), WORD(b));
    }
    case CB_SETEDITSEL:
      if (QLineEdit* e = s->box->lineEdit()) {
        // The words are signed. A start of -1 removes the selection, and an end of -1 means the
        // end of the text: in "hello", start 1 and end -1 give setSelection(1, 4), which is
        // "ello".
        int a = SHORT(LOWORD(lParam)), b = SHORT(HIWORD(lParam));
        int n = int(e->text().size());
        if (a < 0)
          e->deselect();
        else
          e->setSelection(std::min(a, n), (b < 0 ? n : std::min(b, n)) - std::min(a, n));
        return TRUE;
      }
      return CB_ERR;
    case CB_SETITEMHEIGHT:
      // A negative wParam names the selection field, any other value the list rows, which share
      // one height.
      if (LOWORD(lParam) == 0) return CB_ERR;
      (std::intptr_t(wParam) < 0 ? s->fieldHeight : s->itemHeight) = LOWORD(lParam);
      s->box->update();
      return CB_OKAY;
    case CB_GETITEMHEIGHT:
      if (!OwnerDraw(s->hwnd)) return s->box->fontMetrics().height();
      return std::intptr_t(wParam) < 0 ? s->fieldHeight : s->itemHeight;
    default: return ItemMessage(s, msg, wParam, lParam);
  }
}

// A template gives a drop-down combo the height of its open list; closed, it is one field high.
void FitClosedHeight(CbState* s) {
  // A simple combo shows its list all the time and so keeps its full height.
  if (Kind(s->hwnd) == CBS_SIMPLE) return;
  RECT wr;
  GetWindowRect(s->hwnd, &wr);
  // Stored before the window shrinks, since CB_GETDROPPEDCONTROLRECT needs it later. A template
  // height of 200 with a size hint of 24 leaves droppedHeight at 200 and the window 24 high.
  s->droppedHeight = wr.bottom - wr.top;
  int h = OwnerDraw(s->hwnd) ? std::max(s->box->sizeHint().height(), s->fieldHeight + 6)
                             : s->box->sizeHint().height();
  if (h <= 0 || h >= s->droppedHeight) return;
  POINT at = {wr.left, wr.top};
  // GetWindowRect gives screen coordinates, while MoveWindow places a child relative to its
  // parent.
  if (HWND parent = CtlParent(s->hwnd)) ScreenToClient(parent, &at);
  MoveWindow(s->hwnd, at.x, at.y, wr.right - wr.left, h, FALSE);
}

void SetText(CbState* s, LPCSTR text) {
  std::string t = text ? text : "";
  // A drop-down list has no free text: setting it selects the first item equal to it without
  // regard to case, and does nothing when there is none.
  if (!Editable(s->hwnd)) {
    LRESULT i = Find(s, WPARAM(-1), reinterpret_cast<LPARAM>(t.c_str()), true);
    if (i != CB_ERR) SetCurrent(s, int(i));
    return;
  }
  s->internal = true;
  s->box->setEditText(CtlToQt(t));
  s->internal = false;
  s->setBytes = t;
  // Read back from the box, so that EditText later compares with exactly what it shows.
  s->setShown = s->box->currentText();
}

LRESULT CALLBACK ComboProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  CbState* s = Cb(hwnd);
  if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_SETTEXT:
      DefWindowProc(hwnd, msg, wParam, lParam);
      SetText(s, reinterpret_cast<LPCSTR>(lParam));
      return TRUE;
    // Answered from EditText and not from the window record, which does not follow what the user
    // types or selects.
    case WM_GETTEXT: return CtlCopyOut(EditText(s), reinterpret_cast<LPSTR>(lParam), int(wParam));
    case WM_GETTEXTLENGTH: return LRESULT(EditText(s).size());
    case WM_SETFONT:
      if (WndRecord* r = WndFind(hwnd)) r->font = reinterpret_cast<HFONT>(wParam);
      s->box->setFont(CtlQtFont(reinterpret_cast<HFONT>(wParam)));
      return 0;
    case WM_GETFONT: {
      WndRecord* r = WndFind(hwnd);
      return r ? reinterpret_cast<LRESULT>(r->font) : 0;
    }
    case WM_CREATE:
      // Must come before FitClosedHeight, which uses the measured fieldHeight.
      if (OwnerDraw(hwnd)) Measure(s);
      FitClosedHeight(s);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_SETFOCUS: CtlNotify(hwnd, CBN_SETFOCUS); return 0;
    case WM_KILLFOCUS: CtlNotify(hwnd, CBN_KILLFOCUS); return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTCHARS | DLGC_WANTARROWS | (Editable(hwnd) ? DLGC_HASSETSEL : 0);
    default:
      // Relies on the CB_ messages forming one run of numbers. One in that run that is not handled
      // ends in ItemMessage as CB_ERR and does not reach DefWindowProc.
      if (msg >= CB_GETEDITSEL && msg <= CB_FINDSTRINGEXACT)
        return ComboMessage(s, msg, wParam, lParam);
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

QWidget* MakeWidget(HWND hwnd, QWidget* parent) {
  auto st = std::make_unique<CbState>();
  CbState* s = st.get();
  s->hwnd = hwnd;
  // Stored before the widget is made, because ComboWidget and the delegate look the state up by
  // window handle.
  g_combos[hwnd] = std::move(st);
  CtlOnDestroy(hwnd, [hwnd] { g_combos.erase(hwnd); });
  s->box = new ComboWidget(hwnd, parent);
  // This creates the line edit, so it has to come before the connection to textEdited below.
  s->box->setEditable(Editable(hwnd));
  // Without this, Enter in the edit field would make Qt add the typed text as a row that items
  // does not have.
  s->box->setInsertPolicy(QComboBox::NoInsert);
  s->box->setFont(CtlDefaultFont());
  if (OwnerDraw(hwnd)) s->box->setItemDelegate(new OwnerDelegate(hwnd, s->box));
  // Qt emits activated for the user's choices only, so a selection set by message sends no
  // CBN_SELCHANGE.
  QObject::connect(s->box, &QComboBox::activated, [hwnd](int) {
    CbState* c = Cb(hwnd);
    if (!c || c->internal) return;
    int i = c->box->currentIndex();
    if (i >= 0) {
      // Updated before the notices, so a handler that asks for the text gets the item's own bytes.
      c->setBytes = c->items[size_t(i)].text;
      c->setShown = c->box->currentText();
    }
    CtlNotify(hwnd, CBN_SELCHANGE);
    CtlNotify(hwnd, CBN_SELENDOK);
  });
  if (QLineEdit* e = s->box->lineEdit()) {
    // textEdited comes from typing and not from setEditText, so texts set by the program send no
    // edit notices.
    QObject::connect(e, &QLineEdit::textEdited, [hwnd](const QString&) {
      CtlNotify(hwnd, CBN_EDITUPDATE);
      CtlNotify(hwnd, CBN_EDITCHANGE);
    });
  }
  CtlWatchWidget(hwnd, s->box, false);
  return s->box;
}

}  // namespace

void kp::CtlRegisterComboBox() { CtlRegister(WC_COMBOBOX, ComboProc, 0, MakeWidget); }
