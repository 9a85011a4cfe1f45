// The intersection-table header: made from the listed survey file, read from an object file at
// its end-of-records offset, compared, and the question over a table that does not match.
// (Shape themes' ".SHI" side files have no writer and no reader here: nothing makes them.)
#include "layers/shi.h"

#include <cctype>
#include <climits>
#include <cstring>

#include "layers/fdl.h"
#include "library/bytes.h"
#include "library/files.h"
#include "library/msg.h"
#include "library/paths.h"
#include "library/strings.h"
#include "platform/msgbox.h"

namespace {

// Ties an intersection table to the survey file it was computed from, using that file's name,
// size, date and time. One path builds this fingerprint from the survey file on disk; the other
// finds the stored one at an object file's end-of-records offset, decodes it and checks that the
// records behind it fit. The two are then compared, and a mismatch can be put to the user.
// Refusals travel back as text through the reason argument, and an empty stored name stands for no
// table.
std::string Lower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool SameDateTime(const DateTime& a, const DateTime& b) {
  return a.date.year == b.date.year && a.date.month == b.date.month && a.date.day == b.date.day &&
         a.time.hour == b.time.hour && a.time.minute == b.time.minute &&
         a.time.hundredths == b.time.hundredths;
}

}  // namespace

int ShiMakeHeaderForPath(LPCSTR path, ShiHeader* out) {
  // Cut to 260 characters so that the name and its terminating zero fit the 261-byte field.
  out->name = Lower(PathGetFileName(path)).substr(0, kShiNameSize - 1);
  long long size = FileGetSize(path);
  out->size = size < 0 || size > INT32_MAX ? -1 : std::int32_t(size);  // -1 matches no table
  // Cleared first so that a reused header does not carry over the previous file's stamp.
  out->when = DateTime();
  return FileGetDateTime(path, &out->when);
}

int ShiMakeHeader(const FdlEntry* sld, ShiHeader* out) {
  return ShiMakeHeaderForPath(sld->path.c_str(), out);
}

void ShiEncodeHeader(const ShiHeader& header, std::uint8_t out[kShiHeaderSize]) {
  ByteWriter w(out, kShiHeaderSize);
  // The zeroed buffer supplies both the terminator and the padding, so no stray bytes reach the
  // file.
  char name[kShiNameSize] = {};
  std::memcpy(name, header.name.data(), std::min(header.name.size(), size_t(kShiNameSize - 1)));
  w.Bytes(name, kShiNameSize);
  w.I16(header.when.date.year).I16(header.when.date.month).I16(header.when.date.day);
  w.I16(header.when.time.hour).I16(header.when.time.minute).I16(header.when.time.hundredths);
  w.I32(header.size).I32(header.count);
}

BOOL ShiDecodeHeader(const std::uint8_t in[kShiHeaderSize], ShiHeader* out, std::string* reason) {
  ByteReader r(in, kShiHeaderSize);
  std::span<const std::uint8_t> name = r.Bytes(kShiNameSize, "name");
  const void* end = std::memchr(name.data(), 0, name.size());
  // Filled locally and copied out only after the checks, so a refusal leaves the caller's header
  // untouched.
  ShiHeader h;
  h.when.date.year = r.I16();
  h.when.date.month = r.I16();
  h.when.date.day = r.I16();
  h.when.time.hour = r.I16();
  h.when.time.minute = r.I16();
  h.when.time.hundredths = r.I16();
  h.size = r.I32();
  h.count = r.I32();
  if (!end) r.Fail("the survey file's name is not terminated within 261 bytes");
  r.Check("survey file size", h.size, 0, INT32_MAX);
  // Capping the count at 134,217,727 keeps count times 16 within a signed 32-bit integer.
  r.Check("intersection count", h.count, 0, INT32_MAX / kShiRecordSize);
  if (!r.Ok()) {
    if (reason) *reason = r.Error();
    return FALSE;
  }
  h.name.assign(reinterpret_cast<const char*>(name.data()),
                static_cast<const std::uint8_t*>(end) - name.data());
  *out = h;
  return TRUE;
}

BOOL ShiReadHeaderFrom(ByteSource& source, std::uint64_t endOfRecords, ShiHeader* out,
                       std::string* reason) {
  *out = ShiHeader();
  std::uint64_t size = source.Size();
  if (endOfRecords == 0 || endOfRecords == size) {  // no table
    out->size = size > INT32_MAX ? -1 : std::int32_t(size);
    return TRUE;
  }
  std::string why;
  std::uint8_t bytes[kShiHeaderSize];
  if (endOfRecords > size) {
    why = "the intersection table's offset " + std::to_string(endOfRecords) + " is past the end (" +
          std::to_string(size) + " bytes)";
  } else if (source.ReadAt(endOfRecords, bytes, sizeof bytes, "intersection table header", &why)) {
    ShiHeader h;
    if (ShiDecodeHeader(bytes, &h, &why)) {
      std::uint64_t records = std::uint64_t(h.count) * kShiRecordSize;
      // The subtraction cannot wrap, because the header was read and so 281 bytes exist past the
      // offset. With 1000 bytes and an offset of 600, 119 remain: 7 records (112 bytes) fit, 8
      // (128 bytes) are refused.
      if (records > size - endOfRecords - kShiHeaderSize)
        why = std::to_string(h.count) + " intersections need " + std::to_string(records) +
              " bytes, " + std::to_string(size - endOfRecords - kShiHeaderSize) + " remain";
      else
        *out = h;
    }
  }
  // Success is judged by this text alone, so a new failing branch must fill it or the failure
  // would be returned as TRUE.
  if (why.empty()) return TRUE;
  if (reason) *reason = why;
  return FALSE;
}

BOOL ShiReadHeader(FdlEntry* object, ShiHeader* out, std::string* reason) {
  *out = ShiHeader();
  std::int64_t endOfRecords = FdlAskEntry(object, FdlAsk::EndOfRecords, 0);
  FileByteSource source(object->path.c_str());
  if (!source.IsOpen()) {
    if (reason) *reason = source.OpenError();
    return FALSE;
  }
  // Tested while still signed: converted to unsigned, -1 would become a huge offset and be
  // reported as past the end.
  if (endOfRecords < 0) {
    if (reason) *reason = "negative end-of-records offset";
    return FALSE;
  }
  return ShiReadHeaderFrom(source, std::uint64_t(endOfRecords), out, reason);
}

// The empty name is tested first because a header read from a file without a table still carries a
// size. The count takes no part, since making a header from a survey file does not set it.
int ShiCompareHeader(const ShiHeader& current, const ShiHeader& stored) {
  if (stored.name.empty()) return kShiNoTable;
  // The date and time are compared too: a survey processed again under the same name keeps
  // its size when only values changed.
  if (current.size == stored.size &&
      StrCompareNoCase(current.name.c_str(), stored.name.c_str()) == 0 &&
      SameDateTime(current.when, stored.when))
    return kShiValid;
  return kShiInvalid;
}

int ShiAskUseInvalid(HWND window, const FdlEntry* object, const ShiHeader& current,
                     const ShiHeader& stored) {
  std::string storedWhen = TimeFormatDateTime(stored.when);  // one static buffer for both
  int answer =
      MsgBoxF(window, object->path.c_str(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2,
              "This BOB file contains an intersection table for:\n\t%s\n(%s, size=%ld, %ld "
              "intersections)\n\n"
              "which is not valid for the current SLD file:\n\t%s\n(%s, size=%ld)\n\n"
              "The intersection table should probably be ignored\nhowever, you may know what you "
              "are doing...\n\n"
              "So do you want to take a chance and use it anyway ?",
              stored.name.c_str(), storedWhen.c_str(), long(stored.size), long(stored.count),
              current.name.c_str(), TimeFormatDateTime(current.when), long(current.size));
  // Any answer other than Yes means that the table is ignored.
  return answer == IDYES ? 0 : 1;
}
