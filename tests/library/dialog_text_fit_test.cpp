// Texts fit their places: every dialog template of the resource scripts is made offscreen and
// each control's text (static texts as they wrap, buttons, check boxes and radio buttons with
// their box) must lie inside the control; message boxes are wide enough for their caption.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QMessageBox>
#include <QStyle>
#include <QWidget>
#include <memory>
#include <sstream>
#include <string>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/msgbox.h"
#include "platform/resource.h"
#include "platform/system/msgbox_internal.h"
#include "platform/testing/driver.h"
#include "platform/user.h"
#include "platform/window/window_internal.h"
#include "resources/resource_tables.h"

namespace {

INT_PTR CALLBACK QuietProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

bool IsStandardClass(const char* name) {
  for (const char* c : {"BUTTON", "EDIT", "STATIC", "LISTBOX", "COMBOBOX", "SCROLLBAR"})
    if (!name || strcasecmp(name, c) == 0) return true;
  return false;
}

// Classes the program registers at run time stand in as plain windows.
void RegisterStandIns(const DialogTemplate* t) {
  for (int i = 0; i < t->itemCount; ++i) {
    const char* name = t->items[i].className;
    WNDCLASS wc;
    if (IsStandardClass(name) || GetClassInfo(nullptr, name, &wc)) continue;
    wc = WNDCLASS{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = name;
    RegisterClass(&wc);
  }
}

QString Visible(const std::string& text, bool prefix) {
  QString s = QString::fromUtf8(text.c_str());
  if (!prefix) return s;
  s.replace("&&", QString(QChar(1)));
  s.remove('&');
  return s.replace(QChar(1), '&');
}

// What the text of one control needs, against what it has; empty when it fits.
std::string Misfit(HWND ctl, const char* className, DWORD style, const std::string& text) {
  QWidget* w = kp::WndFind(ctl)->peer;
  if (!w || text.empty()) return {};
  QFontMetrics fm(w->font());
  QRect box = w->rect();
  QSize need;
  if (strcasecmp(className, "STATIC") == 0) {
    DWORD kind = style & SS_TYPEMASK;
    bool wraps = kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT;
    if (!wraps && kind != SS_LEFTNOWORDWRAP && kind != SS_SIMPLE) return {};
    QString s = Visible(text, !(style & SS_NOPREFIX));
    QRect r = fm.boundingRect(QRect(0, 0, box.width(), 10000),
                              Qt::AlignLeft | Qt::AlignTop | (wraps ? Qt::TextWordWrap : 0), s);
    need = r.size();
  } else if (strcasecmp(className, "BUTTON") == 0) {
    DWORD kind = style & BS_TYPEMASK;
    QString s = Visible(text, true);
    int width = fm.horizontalAdvance(s), height = fm.height();
    QStyle* st = w->style();
    if (kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE ||
        kind == BS_AUTO3STATE) {
      width += st->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w) +
               st->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, w);
      height = std::max(height, st->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, w));
    } else if (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON) {
      width += st->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, w) +
               st->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, w);
      height = std::max(height, st->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, nullptr, w));
    } else if (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON) {
      width += 4;  // the bevel on each side
      height += 2;
    } else if (kind == BS_GROUPBOX) {
      width += 16;  // the frame's corner before and after the title
    } else {
      return {};
    }
    need = QSize(width, height);
  } else {
    return {};
  }
  if (need.width() <= box.width() && need.height() <= box.height()) return {};
  std::ostringstream out;
  out << "\"" << text << "\" needs " << need.width() << " x " << need.height() << ", has "
      << box.width() << " x " << box.height();
  return out.str();
}

std::string NameOf(const DialogTemplate* t) {
  return t->name.name ? std::string(t->name.name) : "#" + std::to_string(t->name.id);
}

// Texts the program puts into template controls later.
struct RunTimeText {
  const char* dialog;
  int id;
  const char* text;
};
const RunTimeText kRunTimeTexts[] = {
    {"tovdlgclr", 103, "&Active Colours"},
};

TEST(DialogTextFit, EveryTemplatesTextsFitTheirControls) {
  int dialogs = 0;
  for (const ResourceTable* table : {&ProgramResourceTable(), &TestResourceTable()})
    for (int e = 0; e < table->count; ++e) {
      const ResourceEntry& entry = table->entries[e];
      if (entry.type.name || entry.type.id != 5 || !entry.object) continue;
      const auto* t = static_cast<const DialogTemplate*>(entry.object);
      SCOPED_TRACE(NameOf(t));
      RegisterStandIns(t);
      HWND dlg = CreateDialogIndirectParam(nullptr, t, nullptr, QuietProc, 0);
      ASSERT_NE(dlg, nullptr);
      ++dialogs;
      for (const RunTimeText& r : kRunTimeTexts)
        if (NameOf(t) == r.dialog) SetDlgItemText(dlg, r.id, r.text);
      // Controls are made in template order, each below the ones before it.
      HWND ctl = GetWindow(dlg, GW_CHILD);
      for (int i = 0; i < t->itemCount && ctl; ++i, ctl = GetWindow(ctl, GW_HWNDNEXT)) {
        const DialogItemTemplate& it = t->items[i];
        char text[256] = "";
        GetWindowText(ctl, text, sizeof text);
        std::string misfit = Misfit(ctl, it.className ? it.className : "STATIC", it.style, text);
        EXPECT_EQ(misfit, "") << "control " << it.id;
      }
      DestroyWindow(dlg);
    }
  EXPECT_GT(dialogs, 5);
  TestResetWindows();
}

// Dialog units follow the dialog font's own average character: a text laid out for n average
// characters gets room for them.
TEST(DialogTextFit, DialogUnitsComeFromTheFontsAverageCharacter) {
  HWND dlg = CreateDialogParam(nullptr, "tovdlgprog", nullptr, QuietProc, 0);
  ASSERT_NE(dlg, nullptr);
  QFont font = kp::WndFind(GetDlgItem(dlg, 101))->peer->font();
  double average = QFontMetricsF(font).horizontalAdvance(
                       "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") /
                   52.0;
  int line = QFontMetrics(font)
                 .boundingRect(QRect(0, 0, 1000, 1000), Qt::AlignLeft | Qt::AlignTop, "Xg")
                 .height();
  // The proportions of the font the templates were laid out for: 6 by 13 pixels.
  EXPECT_NEAR(average, 6.0, 0.5);
  EXPECT_NEAR(line, 13, 1);
  RECT r{0, 0, 400, 80};
  MapDialogRect(dlg, &r);
  EXPECT_NEAR(r.right, 100 * average, 1.0);
  EXPECT_EQ(r.bottom, 10 * line);
  DestroyWindow(dlg);
  TestResetWindows();
}

TEST(DialogTextFit, MessageBoxesAreWideEnoughForTheirCaption) {
  const char* captions[] = {"Invalid input in the colour-table selection", "Kestrov 1.75"};
  for (const char* caption : captions) {
    SCOPED_TRACE(caption);
    std::unique_ptr<QMessageBox> box =
        kp::MessageBoxMakeQt(nullptr, "Bad.", caption, MB_OK | MB_ICONERROR);
    box->show();
    QFont title = box->font();
    title.setBold(true);
    int need = QFontMetrics(title).horizontalAdvance(QString::fromLatin1(caption));
    EXPECT_GE(box->width(), need + 100) << "the caption and the title bar's buttons";
    box->hide();
  }
}

}  // namespace
