// Stand-ins until the reader and writer land.
#include "survey_lines/sld.h"

#include "library/bytes.h"

// Gives the record sizes and the flag offset for a file's major version and answers the remaining
// survey calls with fixed results. Readers, writers and checks return FALSE, encoders write
// nothing and decoders return default records. A caller therefore takes its failure path:
// SldLoadLayer gets FALSE from SldReadDescription and shows its read error without a reason, as
// the reason string isn't filled in. Version 1 has sizes of its own, and any other number gets the
// later ones.
int SldHeaderSize(std::uint16_t major) { return major == 1 ? kSldHeaderSizeV1 : kSldHeaderSize; }
int SldVariableSize(std::uint16_t major) { return major == 1 ? kSldVariableSizeV1 : kSldVariableSize; }
int SldLineSize(std::uint16_t major) { return major == 1 ? kSldLineSizeV1 : kSldLineSize; }
int SldFlagOffset(std::uint16_t major) { return major == 1 ? kSldFlagOffsetV1 : kSldFlagOffset; }
// Accepts 1, 2 and 3. The size functions above don't refuse a number, so 0 or 4 would get the
// later sizes there; this test has to come first.
BOOL SldIsKnownVersion(std::uint16_t major) { return major >= 1 && major <= 3; }
void SldEncodeHeader(std::uint16_t, const SldHeader&, ByteWriter&) {}
// The reader isn't advanced, so its Ok() says nothing about the header's bytes.
SldHeader SldDecodeHeader(std::uint16_t, ByteReader&) { return {}; }
void SldEncodeVariable(std::uint16_t, const SldVariable&, ByteWriter&) {}
SldVariable SldDecodeVariable(std::uint16_t, ByteReader&) { return {}; }
void SldEncodeLine(std::uint16_t, const SldLine&, ByteWriter&) {}
SldLine SldDecodeLine(std::uint16_t, ByteReader&) { return {}; }
BOOL SldWriteVersion(FILE*, std::uint16_t, std::uint16_t) { return FALSE; }
BOOL SldWriteHeader(FILE*, std::uint16_t, const SldHeader&) { return FALSE; }
BOOL SldWriteFlag(FILE*, std::int16_t) { return FALSE; }
BOOL SldWriteVariables(FILE*, std::uint16_t, const SldVariable*, int) { return FALSE; }
BOOL SldWriteLine(FILE*, std::uint16_t, const SldLine&) { return FALSE; }
BOOL SldWriteFloats(FILE*, const float*, std::size_t) { return FALSE; }
// The firstSlot fields stay as they were in the table, and the slot count returned is 0.
std::int32_t SldSetFirstSlots(SldVariable*, int) { return 0; }
std::int64_t SldFileSizeFor(std::uint16_t, const SldHeader&, const SldVariable*, int) { return 0; }
// SldReadHeader stops on this result before it writes the caller's header; the error string stays
// as it was.
BOOL SldCheckHeader(std::uint16_t, const SldHeader&, std::uint64_t, std::string*) { return FALSE; }
BOOL SldCheckVariables(std::uint16_t, const SldHeader&, const SldVariable*, int, std::uint64_t,
                       std::string*) { return FALSE; }
BOOL SldCheckLine(const SldHeader&, const SldLine&, std::int32_t, std::int64_t, std::uint64_t,
                  std::string*) { return FALSE; }
BOOL SldReadDescription(ByteSource&, SldDescription*, std::string*) { return FALSE; }
BOOL SldReadHeader(SldStream&, std::uint16_t, SldHeader*) { return FALSE; }
BOOL SldReadVariables(SldStream&, std::uint16_t, SldVariable*, int) { return FALSE; }
BOOL SldReadLine(SldStream&, const FdlEntry*, int, SldLine*) { return FALSE; }
BOOL SldReadFloats(SldStream&, float*, std::int32_t, std::int32_t) { return FALSE; }
BOOL SldReadLineXY(SldStream&, BOOL, const SldLine&, float*, float*) { return FALSE; }
BOOL SldSeekLineValue(SldStream&, const SldLine&, std::int32_t, std::int32_t) { return FALSE; }
void SldClearLineEnds(FdlEntry*) {}
BOOL SldHasLineEnds(const FdlEntry*, int) { return FALSE; }
void SldSetLineEnds(FdlEntry*, int, const float*, const float*, std::int32_t) {}
BOOL SldReadLineEnds(SldStream&, FdlEntry*, BOOL) { return FALSE; }
BOOL SldIsLineSelected(const SldLine&, const SldLineSwitches&) { return FALSE; }
// The three output pointers aren't written, so after FALSE a caller must neither use nor free
// them.
BOOL SldAllocArrays(const SldHeader&, int, float**, float**, float**) { return FALSE; }
// Both outputs are written without a test, so neither may be null. SldDefaultProfileScale passes
// its arguments straight to this.
void SldVarScaleFromRange(float* scale, float* level, const FloatRange&) { *scale = *level = 0; }
void SldApplyDefaultAttributes(SldVariable*, int) {}
std::string SldFormatInfoText(const std::uint16_t*, const SldHeader&, BOOL, const WorldRect&,
                              LPCSTR) { return {}; }
// The date behind the pointer isn't updated, and the row is empty.
std::string SldFormatLineRow(const SldLine&, DateYmd*) { return {}; }
// An object passed in is returned as it is; with null a new one is made, which the caller must
// release through SldFileDelete with bit 0 set.
SldFile* SldFileCreate(SldFile* file) { return file ? file : new SldFile; }
// Bit 0 of flags decides: 1 or 3 deletes the object, 0 or 2 leaves it alone. An object not made
// with new must come with that bit clear. Null is accepted.
void SldFileDelete(SldFile* file, int flags) { if (file && (flags & 1)) delete file; }
void SldFileClose(SldFile*) {}
BOOL SldFileOpen(SldFile*, HWND, LPCSTR, Projection*) { return FALSE; }
// On this result SldSaveEntryAttributes returns before clearing its change marks, so the changes
// still count as unsaved.
BOOL SldFileSaveAttributes(SldFile*) { return FALSE; }
BOOL SldFileOpenRead(SldFile*) { return FALSE; }
BOOL SldFileOpenUpdate(SldFile*) { return FALSE; }
BOOL SldFileReopen(SldFile*, LPCSTR) { return FALSE; }
void SldFileCloseStream(SldFile*) {}
BOOL SldFileReadLine(SldFile*, int, SldLine*) { return FALSE; }
BOOL SldFileReadFloat(SldFile*, float*) { return FALSE; }
BOOL SldFileReadValues(SldFile*, int, std::int32_t, float*) { return FALSE; }
BOOL SldFileReadLineXY(SldFile*, const SldLine&, float*, float*, const Projection*) { return FALSE; }
BOOL SldFileReadLineEnds(SldFile*, const SldLine&, float*, const Projection*) { return FALSE; }
BOOL SldFileSeekValue(SldFile*, const SldLine&, int, std::int32_t) { return FALSE; }
BOOL SldFileCacheLineExtents(SldFile*, const Projection*) { return FALSE; }
void SldFileSetLineExtent(SldFile*, int, const float*, const Projection*) {}
BOOL SldFileHasLineExtent(const SldFile*, int) { return FALSE; }
BOOL SldFileAllocLineBuffers(const SldFile*, float**, float**, float**) { return FALSE; }
void SldFileInitPointStyles(SldFile*) {}
void SldFileInfoText(SldFile*, HWND, const Projection*) {}
// The box is set even though there is no result to report failure, so the caller doesn't read an
// unset one; the next two do the same.
void SldFileGetStoredExtent(const SldFile*, WorldRect* out) { *out = WorldRect(); }
void SldFileGetGeoExtent(const SldFile*, WorldRect* out) { *out = WorldRect(); }
void SldFileGetExtent(const SldFile*, WorldRect* out, const Projection*) { *out = WorldRect(); }
// The file keeps ownership, so the pointer must not be deleted and is null while no header is set.
// The file itself must not be null.
SldHeader* SldFileGetHeader(SldFile* file) { return file->header.get(); }
// Null for any index, so the result needs a test before use.
SldVariable* SldFileGetVariable(SldFile*, int) { return nullptr; }
// Reads the field directly, as SldFileIsGeographic does; neither tests file for null.
int SldFileGetMaxChannels(const SldFile* file) { return file->largestSampleRate; }
BOOL SldFileIsGeographic(const SldFile* file) { return file->geographic; }
void SldFileDefaultAttributes(SldFile*) {}
BOOL SldFileFillLineList(SldFile*, HWND) { return FALSE; }
