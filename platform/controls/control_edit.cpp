// The edit class: single-line fields over QLineEdit and multi-line ones over QPlainTextEdit,
// with the selection, line and modification messages in the program's byte positions.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "platform/controls/control_internal.h"
#include "platform/user.h"
#include "platform/window/window_internal.h"

using namespace kp;

namespace {

// What an edit control keeps beyond its window record. MakeWidget sets either line or multi, never
// both, and the code branches on which one is there. The widgets belong to Qt; this struct only
// points at them.
struct EditState {
  QLineEdit* line = nullptr;
  QPlainTextEdit* multi = nullptr;
  int limit = 0;  // 0: none
  // Set by the user's changes and by EM_REPLACESEL, cleared whenever the program sets the whole
  // text, and open to the program through EM_SETMODIFY.
  bool modified = false;
  bool fmtLines = false;
  bool internal = false;  // a change made by a message, not by the user
  std::string setBytes;   // the last text the program set, and how the widget showed it:
  QString setShown;       // the program reads its own bytes back while nobody changed them
};

// MakeWidget adds the entry and the destroy callback it registers removes it. Pointers from Edit
// are good only until then.
std::unordered_map<HWND, std::unique_ptr<EditState>> g_edits;

EditState* Edit(HWND hwnd) {
  auto it = g_edits.find(hwnd);
  return it == g_edits.end() ? nullptr : it->second.get();
}

// Widget text is UTF-16 with a single '\n' between lines. Indices into it are not the byte
// positions the program uses; ToPos and ToIndex convert between them.
QString Shown(const EditState* s) { return s->line ? s->line->text() : s->multi->toPlainText(); }

// The text as the program sees it: its own bytes, or UTF-8 with CR LF line ends.
std::string Bytes(const EditState* s) {
  QString q = Shown(s);
  // As long as the widget still shows what the program set, its exact bytes are returned,
  // including any that are not UTF-8. Once the user has edited, the text is encoded anew.
  if (q == s->setShown) return s->setBytes;
  std::string b = CtlFromQt(q);
  if (!s->multi) return b;
  std::string out;
  for (char c : b) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// True when the program's own bytes show and they are not UTF-8: one byte per character.
bool OwnSingleByte(const EditState* s) {
  if (Shown(s) != s->setShown) return false;
  QByteArray b(s->setBytes.data(), qsizetype(s->setBytes.size()));
  // Bytes that are not UTF-8 do not survive the round trip: a lone E9 decodes to the replacement
  // character, which encodes as EF BF BD.
  return QString::fromUtf8(b).toUtf8() != b;
}

// The bytes one character (or surrogate pair) at q[i] takes in Bytes().
int CharBytes(const EditState* s, bool single, const QString& q, int i, int* step) {
  *step = 1;
  // A line end counts for two, CR and LF, though the widget holds one character for it.
  if (q[i] == '\n' && s->multi) return 2;
  if (q[i].isHighSurrogate() && i + 1 < q.size()) {
    *step = 2;
    // A pair is one character of four bytes in UTF-8. Both halves are stepped over together, so no
    // position falls between them.
    return single ? 2 : 4;
  }
  if (single) return 1;
  ushort u = q[i].unicode();
  return u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
}

// Byte position in Bytes() of a widget character index, and back.
int ToPos(const EditState* s, int index) {
  // With "a\nbc" in a multi-line field, index 3 (the 'c') is 1 + 2 + 1 = byte 4, and ToIndex takes
  // 4 back to 3. An index past the end gives the length of the whole text.
  QString q = Shown(s);
  bool single = OwnSingleByte(s);
  int pos = 0, step = 1;
  for (int i = 0; i < index && i < q.size(); i += step) pos += CharBytes(s, single, q, i, &step);
  return pos;
}

int ToIndex(const EditState* s, int pos) {
  QString q = Shown(s);
  // A negative position stands for the end of the text.
  if (pos < 0) return int(q.size());
  bool single = OwnSingleByte(s);
  int bytes = 0, step = 1;
  for (int i = 0; i < q.size(); i += step) {
    // A position inside a character moves on to the next one: in "a\nbc" byte 2, between CR and
    // LF, gives index 2, the 'b'.
    if (bytes >= pos) return i;
    bytes += CharBytes(s, single, q, i, &step);
  }
  return int(q.size());
}

// One line as shown, in widget characters. The length leaves out the line end itself.
struct Line {
  int start = 0;  // widget character index
  int length = 0;
  bool soft = false;  // ends where the text wraps, not at a line end
};

// The lines as shown: wrapped at the widget's width when it wraps.
std::vector<Line> Lines(const EditState* s) {
  std::vector<Line> out;
  if (s->line) {
    out.push_back({0, int(s->line->text().size()), false});
    return out;
  }
  bool wraps = s->multi->lineWrapMode() != QPlainTextEdit::NoWrap;
  // The text is laid out between the document's margins, so both come off the viewport's width.
  qreal width = s->multi->viewport()->width() - 2 * s->multi->document()->documentMargin();
  int base = 0;
  for (QTextBlock b = s->multi->document()->begin(); b.isValid(); b = b.next()) {
    QString text = b.text();
    if (!wraps || width <= 0 || text.isEmpty()) {
      out.push_back({base, int(text.size()), false});
    } else {
      // The wrapping is worked out again in a layout of its own, from the widget's font and width.
      // Its wrap mode has to stay the one the widget uses, or the line numbers no longer match
      // what is on screen.
      QTextLayout layout(text, s->multi->font());
      QTextOption opt;
      opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
      layout.setTextOption(opt);
      layout.beginLayout();
      std::vector<Line> here;
      for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
        // The width has to be set before the line's length is read and the next line is created,
        // because it decides where this line breaks.
        l.setLineWidth(width);
        here.push_back({base + l.textStart(), l.textLength(), true});
      }
      layout.endLayout();
      if (here.empty()) here.push_back({base, 0, true});
      // The last piece of a paragraph ends at a real line end, or at the end of the text.
      here.back().soft = false;
      out.insert(out.end(), here.begin(), here.end());
    }
    // The extra one is the '\n' between paragraphs: "ab\n\ncd" gives lines that start at 0, 3 and
    // 4.
    base += int(text.size()) + 1;
  }
  return out;
}

// WM_GETTEXT's text: with EM_FMTLINES on, wrapped line ends read "\r\r\n".
std::string TextForGet(const EditState* s) {
  if (!s->multi || !s->fmtLines) return Bytes(s);
  QString q = Shown(s);
  std::string out;
  // This path builds the text from the shown lines and always encodes it as UTF-8. "one two"
  // wrapped after the space becomes "one \r\r\ntwo".
  for (const Line& l : Lines(s)) {
    std::string part = CtlFromQt(q.mid(l.start, l.length));
    out += part;
    if (l.soft)
      out += "\r\r\n";
    else if (l.start + l.length < q.size())
      out += "\r\n";
  }
  return out;
}

// An empty field with nothing to undo: setting no text again would leave it as it is, and
// rebuilding a text document is the dearest thing a dialog that clears its fields does.
bool IsClear(const QPlainTextEdit* multi) {
  const QTextDocument* d = multi->document();
  return d->isEmpty() && !d->isUndoAvailable() && !d->isRedoAvailable();
}

// The program sets the text. A single-line field reports the change; a multi-line one and a
// field being made do not, as the original platform's did not.
void SetShown(HWND hwnd, EditState* s, const std::string& bytes, bool notify) {
  // The shortcut still resets the remembered text, the flag and the record, so the control ends in
  // the same state as after a full set.
  if (s->multi && bytes.empty() && IsClear(s->multi)) {
    s->setBytes.clear();
    s->setShown.clear();
    s->modified = false;
    if (WndRecord* r = WndFind(hwnd)) r->text.clear();
    return;
  }
  std::string b = bytes;
  QString q = CtlToQt(b);
  if (s->multi) q.replace("\r\n", "\n");
  if (CtlStyle(hwnd) & ES_UPPERCASE) q = q.toUpper();
  s->setBytes = b;
  s->setShown = q;
  // Setting the text fires textChanged, which calls UserChanged at once. The flag makes that
  // return early, so the program's own change is not taken for the user's.
  s->internal = true;
  if (s->line)
    s->line->setText(q);
  else
    s->multi->setPlainText(q);
  s->internal = false;
  if (s->line) s->setShown = s->line->text();  // the widget may have cut it to its limit
  // When the widget kept less than it was given, the program's bytes no longer fit what is shown.
  // With a limit of 3, "abcd" shows as "abc", and the bytes are made again from that.
  if (s->setShown != q) s->setBytes = CtlFromQt(s->setShown);
  s->modified = false;
  if (WndRecord* r = WndFind(hwnd)) r->text = Bytes(s);
  // Sent last, so that a parent that reads the text in its handler finds the new one.
  if (notify && !s->multi) CtlNotify(hwnd, EN_CHANGE);
}

// Both results are byte positions with start not above end. Without a selection both are the
// caret's position.
void GetSel(const EditState* s, int* start, int* end) {
  int a = 0, b = 0;
  if (s->line) {
    a = s->line->hasSelectedText() ? s->line->selectionStart() : s->line->cursorPosition();
    b = s->line->hasSelectedText() ? s->line->selectionEnd() : a;
  } else {
    QTextCursor c = s->multi->textCursor();
    a = c.selectionStart();
    b = c.selectionEnd();
  }
  *start = ToPos(s, a);
  *end = ToPos(s, b);
}

void SetSel(EditState* s, LPARAM startPos, LPARAM endPos) {
  int n = int(Shown(s).size());
  if (startPos == -1) {  // no selection: the caret stays where the selection began
    int a = 0, b = 0;
    GetSel(s, &a, &b);
    int i = ToIndex(s, a);
    if (s->line)
      s->line->setCursorPosition(i);
    else {
      QTextCursor c = s->multi->textCursor();
      c.setPosition(i);
      s->multi->setTextCursor(c);
    }
    return;
  }
  // Positions past the text are pulled back to its end, and a negative end selects up to the end,
  // so 0 and -1 together select everything.
  int a = std::clamp(ToIndex(s, int(startPos)), 0, n);
  int b = endPos < 0 ? n : std::clamp(ToIndex(s, int(endPos)), 0, n);
  if (s->line)
    s->line->setSelection(a, b - a);
  else {
    QTextCursor c = s->multi->textCursor();
    c.setPosition(a);
    // KeepAnchor leaves the anchor at the start while the caret moves to the end; without it the
    // selection would collapse.
    c.setPosition(b, QTextCursor::KeepAnchor);
    s->multi->setTextCursor(c);
  }
}

// Replaces the selection, or inserts at the caret when there is none. The internal flag stays off,
// so textChanged runs UserChanged, which applies the limit and sends the notifications.
void ReplaceSel(HWND hwnd, EditState* s, LPCSTR text) {
  QString q = CtlToQt(text ? text : "");
  if (s->multi) q.replace("\r\n", "\n");
  if (s->line)
    s->line->insert(q);
  else
    s->multi->insertPlainText(q);
  s->modified = true;
  (void)hwnd;
}

// The user changed the text: keep the record, apply the style's rules and the limit.
void UserChanged(HWND hwnd) {
  EditState* s = Edit(hwnd);
  // The state may be gone already, or the change may come from code that does its own bookkeeping;
  // neither is the user's doing.
  if (!s || s->internal) return;
  DWORD style = CtlStyle(hwnd);
  // QPlainTextEdit has no maximum length of its own, so limit and upper case are enforced after
  // the change. A single-line field leaves the limit to QLineEdit.
  if (s->multi && (s->limit > 0 || (style & ES_UPPERCASE))) {
    QString q = s->multi->toPlainText();
    QString want = (style & ES_UPPERCASE) ? q.toUpper() : q;
    if (s->limit > 0) {
      // The limit counts bytes as the program gets them: UTF-8 plus a CR for each line end. With a
      // limit of 4, "ab\ncd" counts 6 and loses 'd' and 'c'; "ab\n" then counts exactly 4.
      int total = int(want.toUtf8().size()) + int(want.count('\n'));
      while (!want.isEmpty() && total > s->limit) {
        QChar c = want.back();
        total -= c == '\n' ? 2 : int(QString(c).toUtf8().size());
        want.chop(1);
      }
    }
    if (want != q) {
      s->internal = true;
      QTextCursor c = s->multi->textCursor();
      // Setting the text sends the caret back to the start, so its place is saved first and held
      // within the shortened text.
      int at = std::min<int>(c.position(), int(want.size()));
      s->multi->setPlainText(want);
      c = s->multi->textCursor();
      c.setPosition(at);
      s->multi->setTextCursor(c);
      s->internal = false;
    }
  }
  // Comparing first avoids setting text that is in upper case already, which would needlessly
  // throw away the undo history.
  if (s->line && (style & ES_UPPERCASE) && s->line->text() != s->line->text().toUpper()) {
    s->internal = true;
    int at = s->line->cursorPosition();
    s->line->setText(s->line->text().toUpper());
    s->line->setCursorPosition(at);
    s->internal = false;
  }
  s->modified = true;
  // The record is updated before the parent hears of the change. EN_UPDATE goes out ahead of
  // EN_CHANGE.
  if (WndRecord* r = WndFind(hwnd)) r->text = Bytes(s);
  CtlNotify(hwnd, EN_UPDATE);
  CtlNotify(hwnd, EN_CHANGE);
}

// Makes the state first and the widget second, since the widget's signals look the state up by
// window. Styles are read once here; of the ones turned into widget settings, EM_SETREADONLY can
// change read-only later.
QWidget* MakeWidget(HWND hwnd, QWidget* parent) {
  DWORD style = CtlStyle(hwnd);
  auto st = std::make_unique<EditState>();
  EditState* s = st.get();
  g_edits[hwnd] = std::move(st);
  CtlOnDestroy(hwnd, [hwnd] { g_edits.erase(hwnd); });
  Qt::Alignment align = (style & ES_RIGHT)    ? Qt::AlignRight
                        : (style & ES_CENTER) ? Qt::AlignHCenter
                                              : Qt::AlignLeft;
  QWidget* w = nullptr;
  if (style & ES_MULTILINE) {
    s->multi = new QPlainTextEdit(parent);
    // A field that scrolls sideways by either style does not wrap, so its shown lines are just its
    // paragraphs.
    s->multi->setLineWrapMode((style & ES_AUTOHSCROLL) || (style & WS_HSCROLL)
                                  ? QPlainTextEdit::NoWrap
                                  : QPlainTextEdit::WidgetWidth);
    s->multi->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn
                                                              : Qt::ScrollBarAlwaysOff);
    s->multi->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAlwaysOn
                                                                : Qt::ScrollBarAlwaysOff);
    s->multi->setReadOnly(style & ES_READONLY);
    s->multi->setTabChangesFocus(true);
    // The window handle is captured, not the state, so a late signal finds no entry in g_edits and
    // does nothing.
    QObject::connect(s->multi, &QPlainTextEdit::textChanged, [hwnd] { UserChanged(hwnd); });
    w = s->multi;
  } else {
    s->line = new QLineEdit(parent);
    s->line->setAlignment(align | Qt::AlignVCenter);
    s->line->setReadOnly(style & ES_READONLY);
    s->line->setFrame(style & WS_BORDER);
    if (style & ES_PASSWORD) s->line->setEchoMode(QLineEdit::Password);
    if (style & ES_NUMBER)
      s->line->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), s->line));
    QObject::connect(s->line, &QLineEdit::textChanged, [hwnd] { UserChanged(hwnd); });
    w = s->line;
  }
  w->setFont(CtlDefaultFont());
  if (s->multi) {
    double cx = 0, cy = 0;
    CtlDialogUnits(s->multi->font(), &cx, &cy);
    // The default stop is 32 dialog units, four to an average character, so eight characters: 52
    // pixels when the average is 6.5.
    s->multi->setTabStopDistance(32 * cx / 4);
  }
  // Mouse forwarding is off: Qt's editor handles the mouse, and the keys that neither the dialog
  // manager nor the program takes.
  CtlWatchWidget(hwnd, w, false);
  // Read-only fields are coloured as statics, as the original platform asks for them.
  UINT colourMsg = (style & ES_READONLY) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
  CtlAskColoursWhenPainted(hwnd, w, s->multi ? s->multi->viewport() : nullptr, colourMsg);
  if (WndRecord* r = WndFind(hwnd); r && !r->text.empty()) {
    // Text the window was created with is shown without a notification. It is copied because
    // SetShown writes to the record it comes from.
    std::string t = r->text;
    SetShown(hwnd, s, t, false);
  }
  return w;
}

LRESULT GetLine(EditState* s, WPARAM line, LPSTR buffer) {
  if (!buffer) return 0;
  WORD room = 0;
  // On entry the first two bytes of the buffer hold its size, so they are read before the text
  // overwrites them. The copied line gets no terminating zero; the result is its length.
  std::memcpy(&room, buffer, sizeof(room));
  std::vector<Line> lines = Lines(s);
  if (line >= lines.size()) return 0;
  std::string text = CtlFromQt(Shown(s).mid(lines[line].start, lines[line].length));
  size_t n = std::min<size_t>(text.size(), room);
  std::memcpy(buffer, text.data(), n);
  return LRESULT(n);
}

int LineOfPos(EditState* s, int pos) {
  std::vector<Line> lines = Lines(s);
  int index = ToIndex(s, pos);
  for (size_t i = 0; i < lines.size(); ++i)
    if (index < lines[i].start + lines[i].length + 1) return int(i);
  return int(lines.size()) - 1;
}

// All keys are claimed only for Enter, and only in a multi-line field with ES_WANTRETURN; Tab and
// Escape stay with the dialog manager. lParam may be null when the question is not about one
// message.
LRESULT DlgCode(HWND hwnd, LPARAM lParam) {
  LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
  const MSG* m = reinterpret_cast<const MSG*>(lParam);
  DWORD style = CtlStyle(hwnd);
  bool enter = m && ((m->message == WM_KEYDOWN && m->wParam == VK_RETURN) ||
                     (m->message == WM_CHAR && m->wParam == '\r'));
  if ((style & ES_MULTILINE) && (style & ES_WANTRETURN) && enter) code |= DLGC_WANTALLKEYS;
  return code;
}

LRESULT EditMessage(HWND hwnd, EditState* s, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case EM_GETSEL: {
      int a = 0, b = 0;
      GetSel(s, &a, &b);
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = DWORD(a);
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = DWORD(b);
      // The packed result has 16 bits for each position; in longer texts only the pointers give
      // the full values.
      return MAKELRESULT(WORD(a), WORD(b));
    }
    // The signed cast keeps -1 as -1, which SetSel takes as the request to drop the selection.
    case EM_SETSEL: SetSel(s, LPARAM(std::intptr_t(wParam)), lParam); return 0;
    case EM_REPLACESEL: ReplaceSel(hwnd, s, reinterpret_cast<LPCSTR>(lParam)); return 0;
    case EM_LIMITTEXT:
      s->limit = int(wParam);
      // A limit of 0 puts the default of 32767 back, the number EM_GETLIMITTEXT also reports when
      // no limit is set.
      if (s->line) s->line->setMaxLength(wParam ? int(wParam) : 32767);
      return 0;
    case EM_GETLIMITTEXT: return s->limit ? s->limit : 32767;
    case EM_GETLINECOUNT: return LRESULT(Lines(s).size());
    case EM_GETLINE: return GetLine(s, wParam, reinterpret_cast<LPSTR>(lParam));
    case EM_LINEINDEX: {
      std::vector<Line> lines = Lines(s);
      int a = 0, b = 0;
      GetSel(s, &a, &b);
      // A negative line number asks for the line where the selection starts, or the caret's. A
      // number past the last line gives -1.
      size_t i = std::intptr_t(wParam) < 0 ? size_t(LineOfPos(s, a)) : size_t(wParam);
      return i < lines.size() ? ToPos(s, lines[i].start) : -1;
    }
    case EM_LINELENGTH: {
      std::vector<Line> lines = Lines(s);
      size_t i = size_t(LineOfPos(s, int(wParam)));
      if (i >= lines.size()) return 0;
      // The difference of two byte positions, so characters outside ASCII count for all their
      // bytes.
      return ToPos(s, lines[i].start + lines[i].length) - ToPos(s, lines[i].start);
    }
    case EM_LINEFROMCHAR: return LineOfPos(s, int(wParam));
    case EM_FMTLINES: s->fmtLines = wParam != 0; return wParam != 0;
    case EM_SETREADONLY: {
      WndRecord* r = WndFind(hwnd);
      // The style is kept in step with the widget, as CtlStyle reads it from the record.
      if (r) r->style = wParam ? (r->style | ES_READONLY) : (r->style & ~ES_READONLY);
      if (s->line)
        s->line->setReadOnly(wParam != 0);
      else
        s->multi->setReadOnly(wParam != 0);
      return TRUE;
    }
    case EM_GETMODIFY: return s->modified;
    case EM_SETMODIFY: s->modified = wParam != 0; return 0;
    case EM_CANUNDO:
      return s->line ? s->line->isUndoAvailable() : s->multi->document()->isUndoAvailable();
    case EM_UNDO:
    case WM_UNDO:
      if (s->line)
        s->line->undo();
      else
        s->multi->undo();
      return TRUE;
    case EM_EMPTYUNDOBUFFER:
      if (s->multi) s->multi->document()->clearUndoRedoStacks();
      return 0;
    // QPlainTextEdit's vertical scroll bar counts in lines, so its value is the line number
    // itself.
    case EM_GETFIRSTVISIBLELINE: return s->multi ? s->multi->verticalScrollBar()->value() : 0;
    case EM_SETPASSWORDCHAR:
      if (s->line) s->line->setEchoMode(wParam ? QLineEdit::Password : QLineEdit::Normal);
      return 0;
    case EM_SETTABSTOPS: {
      // Dialog units of the control's font; one stop sets them all, as does none (32).
      if (!s->multi) return FALSE;
      double cx = 0, cy = 0;
      CtlDialogUnits(s->multi->font(), &cx, &cy);
      const int* du = reinterpret_cast<const int*>(lParam);
      int stop = wParam >= 1 && du ? du[0] : 32;
      // Four horizontal units make one average character: a stop of 16 at an average of 6 pixels
      // is 24. The lower bound keeps a zero or negative stop from reaching the widget.
      s->multi->setTabStopDistance(std::max(1.0, stop * cx / 4));
      return TRUE;
    }
    case EM_SCROLLCARET:
      if (s->multi) s->multi->ensureCursorVisible();
      return TRUE;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

// Keys that reach the procedure came through the queue (typed by the driver or posted by the
// program); keys typed into the widget are handled by the widget itself.
LRESULT TypedChar(HWND hwnd, EditState* s, WPARAM c) {
  // Read-only stops only what the user types into the Qt widget, not calls made from code, so it
  // has to be tested here.
  if (s->line ? s->line->isReadOnly() : s->multi->isReadOnly()) return 0;
  if (c == '\b') {
    if (s->line)
      s->line->backspace();
    else
      s->multi->textCursor().deletePreviousChar();
  } else if (c == '\r' || c == '\n') {
    // Enter does nothing in a single-line field, and control characters below 0x20 are dropped in
    // both kinds.
    if (s->multi) s->multi->insertPlainText("\n");
  } else if (c >= 0x20) {
    char one[2] = {char(c), 0};
    ReplaceSel(hwnd, s, one);
  }
  return 0;
}

// Moves the caret without extending the selection. A multi-line field acts on Delete only; other
// keys are ignored here.
LRESULT TypedKey(EditState* s, WPARAM vk) {
  if (s->line) {
    switch (int(vk)) {
      case VK_LEFT: s->line->cursorBackward(false); break;
      case VK_RIGHT: s->line->cursorForward(false); break;
      case VK_HOME: s->line->home(false); break;
      case VK_END: s->line->end(false); break;
      case VK_DELETE:
        if (!s->line->isReadOnly()) s->line->del();
        break;
      default: break;
    }
  } else if (int(vk) == VK_DELETE && !s->multi->isReadOnly()) {
    s->multi->textCursor().deleteChar();
  }
  return 0;
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  EditState* s = Edit(hwnd);
  // Messages can arrive before MakeWidget has stored the state or after it has been erased; they
  // get the default handling.
  if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_SETTEXT:
      SetShown(hwnd, s, lParam ? reinterpret_cast<LPCSTR>(lParam) : "", true);
      return TRUE;
    case WM_GETTEXT: return CtlCopyOut(TextForGet(s), reinterpret_cast<LPSTR>(lParam), int(wParam));
    // Built by the same function as WM_GETTEXT, so the two agree also when wrapped line ends are
    // included. The terminating zero is not counted.
    case WM_GETTEXTLENGTH: return LRESULT(TextForGet(s).size());
    case WM_SETFONT:
      if (WndRecord* r = WndFind(hwnd)) r->font = reinterpret_cast<HFONT>(wParam);
      if (QWidget* w = CtlWidget(hwnd)) w->setFont(CtlQtFont(reinterpret_cast<HFONT>(wParam)));
      // Tab stops are stored in pixels worked out from the font, so a new font needs them set
      // again. Zero stops mean the default of 32 units, which also replaces stops the program
      // chose earlier.
      if (s->multi) EditMessage(hwnd, s, EM_SETTABSTOPS, 0, 0);
      return 0;
    case WM_GETFONT: {
      WndRecord* r = WndFind(hwnd);
      return r ? reinterpret_cast<LRESULT>(r->font) : 0;
    }
    case WM_CHAR: return TypedChar(hwnd, s, wParam);
    case WM_KEYDOWN: return TypedKey(s, wParam);
    case WM_SETFOCUS: CtlNotify(hwnd, EN_SETFOCUS); return 0;
    case WM_KILLFOCUS: CtlNotify(hwnd, EN_KILLFOCUS); return 0;
    case WM_GETDLGCODE: return DlgCode(hwnd, lParam);
    case WM_CUT:
      if (s->line)
        s->line->cut();
      else
        s->multi->cut();
      return 0;
    case WM_COPY:
      if (s->line)
        s->line->copy();
      else
        s->multi->copy();
      return 0;
    case WM_PASTE:
      if (s->line)
        s->line->paste();
      else
        s->multi->paste();
      return 0;
    case WM_CLEAR:
      if (s->line)
        s->line->del();
      else
        s->multi->textCursor().removeSelectedText();
      return 0;
    default: return EditMessage(hwnd, s, msg, wParam, lParam);
  }
}

}  // namespace

// No extra window bytes are asked for: the state lives in g_edits, keyed by the window.
void kp::CtlRegisterEdit() { CtlRegister(WC_EDIT, EditProc, 0, MakeWidget); }
