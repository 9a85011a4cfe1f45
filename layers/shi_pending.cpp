// Stand-ins for the intersection-table header until its module lands; the module deletes this
// file. Nothing holds a table yet.
#include "layers/shi.h"

#include <cstring>

int ShiMakeHeader(const FdlEntry*, ShiHeader*) { return 0; }
int ShiMakeHeaderForPath(LPCSTR, ShiHeader*) { return 0; }
void ShiEncodeHeader(const ShiHeader&, std::uint8_t out[kShiHeaderSize]) { std::memset(out, 0, kShiHeaderSize); }
BOOL ShiDecodeHeader(const std::uint8_t*, ShiHeader* out, std::string*) {
  *out = ShiHeader();
  return TRUE;
}
BOOL ShiReadHeaderFrom(ByteSource&, std::uint64_t, ShiHeader* out, std::string*) {
  *out = ShiHeader();
  return TRUE;
}
BOOL ShiReadHeader(FdlEntry*, ShiHeader* out, std::string*) {
  *out = ShiHeader();
  return TRUE;
}
int ShiCompareHeader(const ShiHeader&, const ShiHeader& stored) { return stored.name.empty() ? kShiNoTable : kShiInvalid; }
int ShiAskUseInvalid(HWND, const FdlEntry*, const ShiHeader&, const ShiHeader&) { return 1; }
