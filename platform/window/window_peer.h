// The Qt widgets that show windows: a client peer that shows a window's back buffer (and the
// frame and caption of a child window) and turns Qt input into messages, and the top-level
// frame that holds the menu bar and the client peer.
#pragma once

#include <QPoint>
#include <QTimer>
#include <QWidget>

#include "platform/types.h"

namespace kp {

class WndPeer : public QWidget {
 public:
  WndPeer(HWND hwnd, QWidget* parent);
  HWND hwnd() const { return hwnd_; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool focusNextPrevChild(bool) override { return false; }  // Tab is a key like any other

 private:
  void Mouse(QMouseEvent* e, UINT msgBase, bool dbl);
  LRESULT HitTest(QMouseEvent* e);
  // Dragging a window by its caption (or what its procedure calls one).
  void StartDrag(QMouseEvent* e, LRESULT hit);
  void Drag(QPoint global);
  HWND hwnd_;
  bool dragging_ = false;
  int sizingEdge_ = 0;  // the hit code of the frame edge being dragged, or 0 for a move
  QPoint dragStart_;
  POINT dragOrigin_{};
  RECT dragRect_{};
};

class WndFrame : public QWidget {
 public:
  WndFrame(HWND hwnd, QWidget* ownerPeer);
  HWND hwnd() const { return hwnd_; }
  // Places the menu bar (or none) and the client peer.
  void SetMenuBar(QWidget* bar);
  QWidget* MenuBar() const { return bar_; }
  void SetClient(QWidget* client) { client_ = client; }
  void Arrange();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  // Qt does not say when the user starts or ends moving a window: a move or resize starts
  // one, and a pause ends it.
  void NoteUserSizing();
  HWND hwnd_;
  QTimer sizingEnd_;
  bool sizing_ = false;
  QWidget* bar_ = nullptr;
  QWidget* client_ = nullptr;
};

// True while the window manager itself moves widgets (their events are not user changes).
bool WndApplyingGeometry();

}  // namespace kp
