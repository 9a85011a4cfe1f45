// Files dropped on windows: WM_DROPFILES and the HDROP that carries the names.
#include <QUrl>
#include <cstring>
#include <memory>
#include <set>

#include "platform/window/window_internal.h"

using namespace kp;

namespace {

// Carries the names of dropped files to the window that accepts them. WndDropFiles puts them in a
// heap object, lists it in g_drops and posts its address as the HDROP of WM_DROPFILES. The query
// calls look a handle up in g_drops before reading through it, and the object lives until
// DragFinish or DropReset deletes it.
struct DropObject {
  std::vector<std::string> files;
  POINT point;
  bool inClient = false;
};

std::set<DropObject*> g_drops;

DropObject* Find(HDROP drop) {
  auto* d = reinterpret_cast<DropObject*>(drop);
  return g_drops.count(d) ? d : nullptr;
}

}  // namespace

void kp::WndDropFiles(HWND hwnd, const std::vector<std::string>& files, POINT clientPoint) {
  WndRecord* w = WndFind(hwnd);
  // The window that accepts files is this one or the nearest ancestor that does.
  while (w && !w->acceptFiles && w->parent) {
    // Restates the point for the parent: (5, 5) in a child placed at (10, 20) becomes (15, 25).
    POINT p = clientPoint;
    ClientToScreen(w->handle, &p);
    ScreenToClient(w->parent, &p);
    clientPoint = p;
    w = WndFind(w->parent);
  }
  if (!w || !w->acceptFiles || files.empty()) return;
  auto* d = new DropObject{files, clientPoint, false};
  RECT rc;
  GetClientRect(w->handle, &rc);
  d->inClient = clientPoint.x >= 0 && clientPoint.y >= 0 && clientPoint.x < rc.right &&
                clientPoint.y < rc.bottom;
  g_drops.insert(d);
  PostMessage(w->handle, WM_DROPFILES, reinterpret_cast<WPARAM>(d), 0);
}

void kp::WndDropFromQt(HWND hwnd, const QList<QUrl>& urls, QPoint clientPoint) {
  std::vector<std::string> files;
  for (const QUrl& u : urls)
    if (u.isLocalFile()) files.push_back(u.toLocalFile().toUtf8().toStdString());
  WndDropFiles(hwnd, files, POINT{clientPoint.x(), clientPoint.y()});
}

void DragAcceptFiles(HWND hwnd, BOOL accept) {
  WndRecord* w = WndFind(hwnd);
  if (!w) return;
  w->acceptFiles = accept != 0;
  if (accept)
    w->exStyle |= WS_EX_ACCEPTFILES;
  else
    w->exStyle &= ~WS_EX_ACCEPTFILES;
  if (w->clientWidget) w->clientWidget->setAcceptDrops(w->acceptFiles);
}

UINT DragQueryFile(HDROP drop, UINT index, LPSTR buffer, UINT size) {
  DropObject* d = Find(drop);
  if (!d) return 0;
  if (index == 0xFFFFFFFF) return UINT(d->files.size());
  if (index >= d->files.size()) return 0;
  const std::string& f = d->files[index];
  if (!buffer) return UINT(f.size());
  // Keeps size - 1 below from wrapping round. A size of 4 cuts "abc.txt" to "abc" and answers 3,
  // the terminator not counted.
  if (size == 0) return 0;
  size_t n = std::min<size_t>(f.size(), size - 1);
  std::memcpy(buffer, f.data(), n);
  buffer[n] = '\0';
  return UINT(n);
}

BOOL DragQueryPoint(HDROP drop, LPPOINT point) {
  DropObject* d = Find(drop);
  if (!d) return FALSE;
  // The point is filled in even when the answer is FALSE because it lies outside the client area.
  if (point) *point = d->point;
  return d->inClient ? TRUE : FALSE;
}

void DragFinish(HDROP drop) {
  DropObject* d = Find(drop);
  if (!d) return;
  g_drops.erase(d);
  delete d;
}

void kp::DropReset() {
  // A handle still held or queued is unknown to Find after this, so queries on it answer 0.
  for (DropObject* d : g_drops) delete d;
  g_drops.clear();
}
