// Logical palettes, the palette messages, and the builder of shared 256-colour palettes.
#include "library/palbuild.h"

#include <new>
#include <vector>

#include "library/colour.h"
#include "library/palette.h"
#include "platform/user.h"

namespace {

// Turns colours from several sources into GDI palettes and answers the two palette messages. The
// one-step makers pass through CreateFilled, which builds a temporary LOGPALETTE from a per-index
// callback. PaletteBuilder gathers colours over several calls instead: PalBuilderNew or
// PalBuilderReset opens a buffer, PalBuilderAddColour fills it, and PalBuilderCreatePalette turns
// it into a palette and closes it. A null buffer marks a closed builder, which takes no colours
// until the next reset.
constexpr size_t LogPaletteBytes(int n) {
  return offsetof(LOGPALETTE, palPalEntry) + size_t(n) * sizeof(PALETTEENTRY);
}

// A LOGPALETTE of n entries over zeroed bytes.
struct LogPaletteBuffer {
  // For 256 entries the structure needs 4 + 1024 = 1028 bytes, and the room is 1028 / 4 + 1 = 258
  // entries. lp points into this storage, so it is valid only while the vector lives and is not
  // resized.
  std::vector<PALETTEENTRY> room;  // PALETTEENTRY-aligned, with room for the header
  LOGPALETTE* lp;
  explicit LogPaletteBuffer(int n) : room(LogPaletteBytes(n) / sizeof(PALETTEENTRY) + 1) {
    lp = new (room.data()) LOGPALETTE;
    lp->palVersion = 0x300;
    lp->palNumEntries = WORD(n);
  }
};

HPALETTE CreateFilled(int n, const auto& entryOf) {
  // Counts outside 1 to 256 give null before entryOf is called, so a source with zero colours is
  // never read.
  if (n <= 0 || n > kPalBuilderMax) return nullptr;
  LogPaletteBuffer buffer(n);
  for (int i = 0; i < n; ++i) buffer.lp->palPalEntry[i] = entryOf(i);
  // CreatePalette copies the entries, so the temporary buffer may go at the return.
  return CreatePalette(buffer.lp);
}

PALETTEENTRY EntryOf(COLORREF c) {
  return PALETTEENTRY{GetRValue(c), GetGValue(c), GetBValue(c), 0};
}

}  // namespace

int PalGetDeviceEntries(HDC dc) {
  int n = GetDeviceCaps(dc, SIZEPALETTE);
  // SIZEPALETTE is 0 on a device without a palette; NUMCOLORS then answers, and is -1 above 8 bits
  // per pixel.
  return n != 0 ? n : GetDeviceCaps(dc, NUMCOLORS);
}

HPALETTE PalCopySystemPalette() {
  HDC screen = GetDC(nullptr);
  // A true-colour display has no system palette (no entries, NUMCOLORS -1): nothing to copy.
  int n = PalGetDeviceEntries(screen);
  HPALETTE result = nullptr;
  if (n > 0 && n <= kPalBuilderMax) {
    std::vector<PALETTEENTRY> entries(static_cast<size_t>(n));
    GetSystemPaletteEntries(screen, 0, UINT(n), entries.data());
    result = CreateFilled(n, [&](int i) { return entries[size_t(i)]; });
  }
  ReleaseDC(nullptr, screen);
  return result;
}

HPALETTE PalCreateFromColours(int n, const COLORREF* colours) {
  return CreateFilled(n, [&](int i) { return EntryOf(colours[i]); });
}

HPALETTE PalCreateFromRgbQuads(int n, const RGBQUAD* quads) {
  return CreateFilled(n, [&](int i) {
    return PALETTEENTRY{quads[i].rgbRed, quads[i].rgbGreen, quads[i].rgbBlue, 0};
  });
}

HPALETTE PalCreateFromColourPalette(const ColourPalette* palette) {
  return palette ? PalCreateFromColours(palette->count, palette->colours) : nullptr;
}

BOOL PalOnQueryNewPalette(HWND hwnd, HPALETTE palette) {
  if (!palette) return FALSE;
  HDC dc = GetDC(hwnd);
  HPALETTE old = SelectPalette(dc, palette, FALSE);
  UINT changed = RealizePalette(dc);
  // The old palette goes back before the DC is released, so ours is not left selected in it.
  SelectPalette(dc, old, FALSE);
  ReleaseDC(hwnd, dc);
  return changed > 0;
}

BOOL PalOnPaletteChanged(HWND hwnd, HWND changer, HPALETTE palette) {
  // Realizing a palette can send this message again; ignoring the window's own change keeps it
  // from answering itself for ever.
  if (!palette || changer == hwnd) return FALSE;
  HDC dc = GetDC(hwnd);
  HPALETTE old = SelectPalette(dc, palette, FALSE);
  // UpdateColors remaps the pixels already in the client area, so no repaint is asked for here.
  if (RealizePalette(dc) > 0) UpdateColors(dc);
  SelectPalette(dc, old, FALSE);
  ReleaseDC(hwnd, dc);
  return TRUE;
}

PaletteBuilder* PalBuilderNew(PaletteBuilder* builder) {
  if (!builder) builder = new PaletteBuilder;
  // PalBuilderReset frees the present buffer first, so the pointer must be null before that call.
  // A builder passed in must therefore not own a buffer any more, or that buffer is lost.
  builder->buffer = nullptr;
  PalBuilderReset(builder);
  return builder;
}

void PalBuilderReset(PaletteBuilder* builder) {
  PalBuilderFree(builder);
  void* room = ::operator new(LogPaletteBytes(kPalBuilderMax));
  builder->buffer = new (room) LOGPALETTE;
  builder->buffer->palVersion = 0x300;
  builder->buffer->palNumEntries = 0;
}

void PalBuilderFree(PaletteBuilder* builder) {
  ::operator delete(builder->buffer);
  // Nulling the pointer makes a second free harmless and lets the other functions see that the
  // builder is closed.
  builder->buffer = nullptr;
}

PaletteBuilder* PalBuilderDelete(PaletteBuilder* builder, int flags) {
  if (!builder) return nullptr;
  PalBuilderFree(builder);
  // Bit 0 is only for a builder that came from new, as PalBuilderNew makes for null.
  if (flags & 1) delete builder;
  return nullptr;
}

int PalBuilderCount(const PaletteBuilder* builder) {
  return builder->buffer ? builder->buffer->palNumEntries : -1;
}

HPALETTE PalBuilderCreatePalette(PaletteBuilder* builder) {
  if (!builder->buffer) return nullptr;
  HPALETTE palette = builder->buffer->palNumEntries ? CreatePalette(builder->buffer) : nullptr;
  // The buffer goes even when it was empty or CreatePalette failed, so a second call gives null.
  PalBuilderFree(builder);
  return palette;
}

BOOL PalBuilderAddColour(PaletteBuilder* builder, COLORREF colour, BOOL allowDuplicates) {
  LOGPALETTE* lp = builder->buffer;
  // The limit keeps the append below inside the 256 entries allocated by PalBuilderReset.
  if (!lp || colour == kClrNone || colour == kClrDeferred || lp->palNumEntries >= kPalBuilderMax)
    return FALSE;
  PALETTEENTRY entry = EntryOf(colour);
  if (!allowDuplicates) {
    for (int i = 0; i < lp->palNumEntries; ++i) {
      const PALETTEENTRY& e = lp->palPalEntry[i];
      // FALSE for a duplicate looks the same as FALSE for a full builder; PalBuilderCount tells
      // them apart.
      if (e.peRed == entry.peRed && e.peGreen == entry.peGreen && e.peBlue == entry.peBlue)
        return FALSE;
    }
  }
  lp->palPalEntry[lp->palNumEntries++] = entry;
  return TRUE;
}
