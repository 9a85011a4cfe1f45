// Metafiles: a DC that records the calls made on it, and their replay through another DC.
#include "platform/gdi/gdi_internal.h"

using namespace kp;

namespace {

// Objects made by the metafiles playing now, innermost last.
std::vector<std::vector<HGDIOBJ>>& PlayStack() {
  static std::vector<std::vector<HGDIOBJ>> s;
  return s;
}

}  // namespace

void kp::GdiPlayAdopt(HGDIOBJ obj) {
  if (!obj) return;
  if (PlayStack().empty()) return;  // made outside any playing: the caller keeps it
  // Goes to the innermost playing, which deletes it at its own end.
  PlayStack().back().push_back(obj);
}

GdiCall kp::GdiDescribeObject(HGDIOBJ obj) {
  // An object whose deletion is pending counts as gone here and gives an empty description.
  GdiObject* o = GdiFind(obj);
  GdiCall c;
  if (!o) return c;
  switch (o->type) {
    case OBJ_PEN: {
      const LOGPEN& p = static_cast<GdiPen*>(o)->lp;
      c = {"SelectObject.Pen", {long(p.lopnStyle), p.lopnWidth.x, long(p.lopnColor)}, {}, {}};
      break;
    }
    case OBJ_BRUSH: {
      const LOGBRUSH& b = static_cast<GdiBrush*>(o)->lb;
      // For a pattern brush lbHatch holds a bitmap handle, which would mean nothing in a record,
      // so 0 is written instead.
      long hatch = b.lbStyle == BS_HATCHED ? long(b.lbHatch) : 0;
      c = {"SelectObject.Brush", {long(b.lbStyle), long(b.lbColor), hatch}, {}, {}};
      break;
    }
    case OBJ_FONT: {
      const LOGFONT& f = static_cast<GdiFont*>(o)->lf;
      c = {"SelectObject.Font",
           {f.lfHeight, f.lfWidth, f.lfEscapement, f.lfOrientation, f.lfWeight, f.lfItalic,
            f.lfUnderline, f.lfStrikeOut, f.lfCharSet, f.lfClipPrecision},
           {},
           f.lfFaceName};
      break;
    }
    default: c = {"SelectObject", {o->type}, {}, {}};
  }
  return c;
}

// The returned makers hold values, not pointers into the handle table, because the original may be
// deleted long before the record plays. Stock objects outlive DeleteObject, so their handle itself
// is kept.
std::function<HGDIOBJ()> kp::GdiCopyMaker(HGDIOBJ obj) {
  GdiObject* o = GdiFind(obj);
  if (!o) return [] { return HGDIOBJ(nullptr); };
  if (o->stock) return [obj] { return obj; };
  switch (o->type) {
    case OBJ_PEN: {
      LOGPEN lp = static_cast<GdiPen*>(o)->lp;
      return [lp] { return HGDIOBJ(CreatePenIndirect(&lp)); };
    }
    case OBJ_BRUSH: {
      auto* b = static_cast<GdiBrush*>(o);
      // Copies the whole brush with its pattern pixels. Making it anew from the LOGBRUSH would
      // need the pattern's bitmap, which may no longer exist.
      GdiBrush copy = *b;
      return [copy] {
        auto nb = std::make_unique<GdiBrush>(copy);
        // The copy starts with no selections; counts taken over from the original would keep it
        // from being freed.
        nb->refs = 0;
        nb->deletePending = false;
        return GdiAddObject(std::move(nb));
      };
    }
    case OBJ_FONT: {
      LOGFONT lf = static_cast<GdiFont*>(o)->lf;
      return [lf] { return HGDIOBJ(CreateFontIndirect(&lf)); };
    }
    default: return [] { return HGDIOBJ(nullptr); };
  }
}

std::function<void(HDC)> kp::GdiReselectCopy(HGDIOBJ obj) {
  auto make = GdiCopyMaker(obj);
  bool stock = GdiFind(obj) && GdiFind(obj)->stock;
  // Each replay makes a fresh copy and leaves it to the metafile being played, which deletes it
  // once the DC has its old objects back.
  return [make, stock](HDC t) {
    HGDIOBJ h = make();
    if (!stock) GdiPlayAdopt(h);
    SelectObject(t, h);
  };
}

HDC CreateMetaFile(LPCSTR fileName) {
  if (fileName) return nullptr;  // only metafiles in memory
  auto d = std::make_unique<Dc>();
  d->kind = DcKind::Meta;
  d->caps = DcScreenCaps();
  d->caps.technology = DT_METAFILE;
  auto mf = std::make_unique<GdiMetaFile>();
  mf->type = OBJ_METAFILE;
  // The handle table owns the metafile; the DC keeps a plain pointer for recording and the handle
  // for CloseMetaFile.
  d->meta = mf.get();
  HGDIOBJ h = GdiAddObject(std::move(mf));
  d->metaHandle = h;
  return DcAdd(std::move(d));
}

// Ends the recording DC but not the metafile, which from here on belongs to the caller until
// DeleteMetaFile.
HMETAFILE CloseMetaFile(HDC dc) {
  Dc* d = DcFind(dc);
  if (!d || d->kind != DcKind::Meta) return nullptr;
  auto h = static_cast<HMETAFILE>(d->metaHandle);
  DcRemove(dc);
  return h;
}

BOOL PlayMetaFile(HDC dc, HMETAFILE mf) {
  auto* m = GdiFindAs<GdiMetaFile>(mf, OBJ_METAFILE);
  if (!DcFind(dc) || !m) return FALSE;
  // Playing leaves the DC as it found it, and frees what the records made.
  int level = SaveDC(dc);
  PlayStack().emplace_back();
  std::vector<GdiMetaFile::Record> records = m->records;  // a record may delete the metafile
  for (const auto& r : records)
    if (r.play) r.play(dc);
  // A record may have removed the DC, so it is looked up again. Restoring must come before the
  // deletions below, as it deselects the copies.
  if (DcFind(dc)) RestoreDC(dc, level);
  // Taken off the stack before deleting, so the list is no longer shared with any playing still
  // under way.
  std::vector<HGDIOBJ> made = std::move(PlayStack().back());
  PlayStack().pop_back();
  for (HGDIOBJ h : made) DeleteObject(h);
  return TRUE;
}

HMETAFILE CopyMetaFile(HMETAFILE mf, LPCSTR fileName) {
  auto* m = GdiFindAs<GdiMetaFile>(mf, OBJ_METAFILE);
  if (!m || fileName) return nullptr;
  auto copy = std::make_unique<GdiMetaFile>();
  copy->type = OBJ_METAFILE;
  // The copy has its own list, so deleting either metafile leaves the other playable.
  copy->records = m->records;
  return static_cast<HMETAFILE>(GdiAddObject(std::move(copy)));
}

BOOL DeleteMetaFile(HMETAFILE mf) {
  auto* m = GdiFindAs<GdiMetaFile>(mf, OBJ_METAFILE);
  if (!m) return FALSE;
  m->type = 0;  // DeleteObject refuses metafiles; this one goes now
  m->records.clear();
  return DeleteObject(mf);
}

// An unknown handle gives an empty list, just as a metafile without records does.
std::vector<GdiCall> GdiMetaFileCalls(HMETAFILE mf) {
  std::vector<GdiCall> out;
  if (auto* m = GdiFindAs<GdiMetaFile>(mf, OBJ_METAFILE))
    for (const auto& r : m->records) out.push_back(r.call);
  return out;
}
