// The surfaces drawing calls land on: a DC's own image, or for the screen DC the back
// buffers of the visible windows, each clipped to where its window shows.
#include "platform/gdi/gdi_internal.h"
#include "platform/window/window_internal.h"

using namespace kp;

namespace {

std::function<void(std::function<void(const DcScreenWindow&)>)> g_screenProvider;

QRegion ClipFor(const Dc* d, QRect deviceBounds) {
  QRegion clip(deviceBounds);
  if (d->hasBaseClip) clip &= d->baseClip;
  if (d->st.hasClip) clip &= d->st.clip;
  return clip;
}

// Drawing works on 32-bit pixels; an image in another format is converted once.
bool Usable(QImage* image) {
  if (!image || image->isNull()) return false;
  if (image->depth() != 32) *image = image->convertToFormat(QImage::Format_RGB32);
  return true;
}

}  // namespace

void kp::DcSetScreenWindowsProvider(
    std::function<void(std::function<void(const DcScreenWindow&)>)> p) {
  g_screenProvider = std::move(p);
}

std::vector<DcTarget> kp::DcTargets(Dc* d) {
  std::vector<DcTarget> out;
  if (d->kind == DcKind::Meta) return out;
  if (d->kind != DcKind::Screen) {
    if (!Usable(d->image)) return out;
    DcTarget t;
    t.image = d->image;
    t.origin = d->origin;
    t.clip = ClipFor(d, QRect(-d->origin, d->image->size()));
    t.mono = DcIsMono(d);
    t.page = d->page;
    if (!t.clip.isEmpty()) out.push_back(std::move(t));
    return out;
  }
  QRegion covered;  // screen parts already given to a window above
  auto visit = [&](const DcScreenWindow& w) {
    if (!Usable(w.image)) return;
    QRect screen(w.screenRect.left, w.screenRect.top, w.screenRect.right - w.screenRect.left,
                 w.screenRect.bottom - w.screenRect.top);
    screen &= QRect(QPoint(w.screenRect.left, w.screenRect.top), w.image->size());
    QRegion mine = ClipFor(d, screen) - covered;
    covered += screen;
    if (mine.isEmpty()) return;
    DcTarget t;
    t.image = w.image;
    t.origin = QPoint(-w.screenRect.left, -w.screenRect.top);
    t.clip = mine;
    t.drawn = w.drawn;
    out.push_back(std::move(t));
  };
  if (g_screenProvider)
    g_screenProvider(visit);
  else
    WndProvideScreenWindows(visit);
  return out;
}

void kp::DcForTargets(Dc* d, const std::function<void(const DcTarget&)>& fn) {
  for (const DcTarget& t : DcTargets(d)) {
    fn(t);
    if (t.drawn) t.drawn();
  }
  DcNotifyDrawn(d);
}
