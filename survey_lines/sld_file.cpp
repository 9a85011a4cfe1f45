// SldFile, the survey-line-data file object of the compiler and the tools: open and check the
// description, read lines and values, cache line ends, save attributes into the same file.
#include <cstring>
#include <new>

#include "layers/bob.h"
#include "library/bytes.h"
#include "library/files.h"
#include "library/msg.h"
#include "library/projection.h"
#include "platform/msgbox.h"
#include "platform/user.h"
#include "resources/strings_ids.h"
#include "survey_lines/sld.h"
#include "survey_lines/sld_layer_type.h"
#include "survey_lines/sld_private.h"

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

// The layout borrows the header pointer, so it is built afresh for each read and must not be kept
// beyond SldFileClose. The header must exist, because the record reader follows the pointer
// without a test.
SldLineLayout LayoutOf(const SldFile* file) {
  SldLineLayout layout;
  layout.major = file->version[0];
  layout.header = file->header.get();
  layout.slotsPerRecord = file->slotsPerRecord;
  layout.lineRecordsOffset = file->lineRecordsOffset;
  return layout;
}

// Reading needs both the description and an open stream. SldFileOpen closes its stream before
// returning, so a caller must use SldFileOpenRead or SldFileOpenUpdate before the read functions
// succeed.
bool Readable(SldFile* file) { return file && file->source && file->header; }

// Leaves the coordinates alone when the file is not geographic or no projection is given; a null
// projection is how callers ask for stored coordinates.
void Project(const SldFile* file, const Projection* projection, std::int32_t n, float* x,
             float* y) {
  if (file->geographic && projection) ProjTransformXY(projection, kProjForwardRadians, n, x, y);
}

void ReportOpenError(HWND owner, const SldFile* file, const std::string& reason) {
  std::string text = StrLoadResource(IDS_OPEN_READ_ERROR);
  if (!reason.empty()) text += "\n\n" + reason;
  MessageBox(owner, text.c_str(), file->path, MB_OK | MB_ICONERROR);
}

// The file's size and date now against those at opening.
bool SameFileAsOpened(const SldFile* file) {
  DateTime now;
  const long long size = FileGetSize(file->path);
  if (size < 0 || std::uint64_t(size) != file->openedSize || !FileGetDateTime(file->path, &now))
    return false;
  if (std::memcmp(&now, &file->openedTime, sizeof now) != 0) return false;
  // A recompile within the date's resolution to the same size: the counts tell.
  FileByteSource source(file->path);
  // The description is read and checked anew from the disk, so a file that no longer parses also
  // counts as changed.
  SldDescription d;
  std::string reason;
  if (!source.IsOpen() || !SldReadDescription(source, &d, &reason)) return false;
  const SldHeader& h = *file->header;
  // These numbers fix where the records lie. If one of them differed, saving the variable records
  // held in memory would overwrite other data.
  return d.version[0] == file->version[0] && d.header.lines == h.lines &&
         d.header.variables == h.variables && d.header.totalRecords == h.totalRecords &&
         d.header.longestLine == h.longestLine && d.slotsPerRecord == file->slotsPerRecord &&
         d.lineRecordsOffset == file->lineRecordsOffset;
}

}  // namespace

// Without an argument it makes a new object; with one it resets that object in place. The object
// given must already be constructed and have no open stream, as the assignment closes nothing.
SldFile* SldFileCreate(SldFile* file) {
  if (!file) return new SldFile;
  *file = SldFile();
  return file;
}

// Bit 0 of flags frees the object as well. Leave it clear for an object that SldFileCreate did not
// allocate.
void SldFileDelete(SldFile* file, int flags) {
  if (!file) return;
  SldFileClose(file);
  if (flags & 1) delete file;
}

// The stream goes first, because saving opens the file again by its path. The question and the
// save come before the header and variables are dropped, since the save writes from them. Both
// change marks end up cleared whether or not the user saved.
void SldFileClose(SldFile* file) {
  if (!file) return;
  SldFileCloseStream(file);
  if ((file->attributesChanged || file->stylesChanged) && file->header &&
      MsgAskSaveChanges(GetFocus(), "SLD drawing attributes have changed", file->path))
    SldFileSaveAttributes(file);
  file->header.reset();
  file->variables.clear();
  file->lineExtents.clear();
  file->styles.reset();
  file->attributesChanged = file->stylesChanged = 0;
}

// Loads the description through a stream that is closed again before returning. Any failure leaves
// the object without a header, so that reads fail and SldFileClose has nothing to ask about.
BOOL SldFileOpen(SldFile* file, HWND owner, LPCSTR path, Projection* projection) {
  if (!file || !path) return FALSE;
  // Must come before the path is replaced: closing may save the attributes of the file open until
  // now, and does so under the old path.
  SldFileClose(file);
  std::snprintf(file->path, sizeof file->path, "%s", path);
  if (!SldFileOpenRead(file)) return FALSE;  // reported
  SldDescription d;
  std::string reason;
  const BOOL read = SldReadDescription(*file->source, &d, &reason);
  // Taken while the source still exists, as closing the stream discards it. With the date below it
  // forms the mark that SameFileAsOpened compares.
  file->openedSize = file->source->Size();
  SldFileCloseStream(file);
  if (!read) {
    ReportOpenError(owner, file, reason);
    return FALSE;
  }
  // A projection the user declined ends the open without a further word.
  if (projection && ProjCheckMismatch(projection, d.header.projection)) return FALSE;
  FileGetDateTime(file->path, &file->openedTime);
  file->version[0] = d.version[0];
  file->version[1] = d.version[1];
  file->geographic = ProjIsGeographic(d.header.projection) ? 1 : 0;
  file->header = std::make_unique<SldHeader>(d.header);
  file->variables = std::move(d.variables);
  file->largestSampleRate = d.largestSampleRate;
  file->slotsPerRecord = d.slotsPerRecord;
  file->lineRecordsOffset = d.lineRecordsOffset;
  // Without the flag the file holds no stored attributes, so defaults are set in memory. The
  // variables must have been moved in before this. The file itself changes only when
  // SldFileSaveAttributes runs.
  if (!d.attributesPresent) SldFileDefaultAttributes(file);
  // Four floats per line, 48 for 12 lines. All zeros mean that the ends of a line are not cached
  // yet.
  file->lineExtents.assign(std::size_t(d.header.lines) * 4, 0.0f);
  SldFileInitPointStyles(file);
  return TRUE;
}

// Overwrites only the attribute flag and the variable records, in place; mode "r+b" keeps the rest
// of the file. On failure the change marks stay set, so that a later close asks again.
BOOL SldFileSaveAttributes(SldFile* file) {
  if (!file || !file->header) return FALSE;
  if (!SameFileAsOpened(file)) {
    MsgError(file->path,
             "The file has changed since it was opened: its drawing attributes are "
             "not saved into it.");
    return FALSE;
  }
  FILE* stream = FileOpen(file->path, "r+b");
  if (!stream) {
    FileReportOpenError(file->path, "SLD");
    return FALSE;
  }
  const std::uint16_t major = file->version[0];
  // The flag and the variable records are written in one run after a single seek, so their order
  // must follow the file. With the flag at 1, the next open takes the stored attributes and not
  // the defaults.
  BOOL ok = fseeko(stream, SldFlagOffset(major), SEEK_SET) == 0 && SldWriteFlag(stream, 1) &&
            SldWriteVariables(stream, major, file->variables.data(), int(file->variables.size()));
  // Buffered data may reach the disk only in fclose, so its result counts too. It stands first in
  // the expression so that the stream is closed even after a failed write.
  ok = std::fclose(stream) == 0 && ok;
  if (ok) {
    file->attributesChanged = file->stylesChanged = 0;
    // Without the new date the next save would find the file changed and refuse.
    FileGetDateTime(file->path, &file->openedTime);  // our own write
  } else {
    FileReportWriteError(file->path, "SLD", 0);
  }
  return ok;
}

BOOL SldFileOpenRead(SldFile* file) { return SldFileReopen(file, "rb"); }
BOOL SldFileOpenUpdate(SldFile* file) { return SldFileReopen(file, "r+b"); }

// Replaces any stream already open and puts the position at 0, which is not a line record. The
// first line must therefore be read by index, or a value position set, before reading on in
// sequence. The file must not be null.
BOOL SldFileReopen(SldFile* file, LPCSTR mode) {
  SldFileCloseStream(file);
  file->stream = FileOpen(file->path, mode);
  if (!file->stream) {
    FileReportOpenError(file->path, "SLD");
    return FALSE;
  }
  // Only the exact mode "rb" lets the source skip seeks between reads in sequence.
  file->source = std::make_unique<SldStreamSource>(file->stream, std::strcmp(mode, "rb") == 0);
  file->position = 0;
  return TRUE;
}

// The source works on the stream, so it is dropped before the stream is closed. The description
// stays, and the file can be opened for reading again without a new check.
void SldFileCloseStream(SldFile* file) {
  if (!file) return;
  file->source.reset();
  if (file->stream) std::fclose(file->stream);
  file->stream = nullptr;
}

// Lines and values share one position: a negative index reads the record at it, which works only
// directly after another line record.
BOOL SldFileReadLine(SldFile* file, int index, SldLine* out) {
  if (!Readable(file)) return FALSE;
  return SldReadLineRecord(*file->source, LayoutOf(file), index, &file->position, out,
                           &file->error);
}

BOOL SldFileReadFloat(SldFile* file, float* out) {
  if (!Readable(file) || !SldReadFloatsAt(*file->source, file->position, out, 1, &file->error))
    return FALSE;
  file->position += 4;
  return TRUE;
}

// Reads n records of one variable from the current position, which SldFileSeekValue or an earlier
// read must have set. The buffer needs n times the sample rate: 300 records at rate 10 are 3000
// floats. The limit on n matches buffers made for the longest line.
BOOL SldFileReadValues(SldFile* file, int variable, std::int32_t n, float* buffer) {
  const SldVariable* v = SldFileGetVariable(file, variable);
  if (!Readable(file) || !v || n < 0 || n > file->header->longestLine) return FALSE;
  const std::int64_t count = std::int64_t(n) * v->sampleRate;
  if (!SldReadFloatsAt(*file->source, file->position, buffer, count, &file->error)) return FALSE;
  file->position += std::uint64_t(count) * 4;
  return TRUE;
}

// A line's block begins with all its X values, followed by all its Y values. For 50 records at
// offset 1000, Y starts at 1200 and the position ends at 1400, the start of slot 2, where reading
// can go on without a seek.
BOOL SldFileReadLineXY(SldFile* file, const SldLine& line, float* x, float* y,
                       const Projection* projection) {
  if (!Readable(file) || line.records < 0 || line.records > file->header->longestLine) return FALSE;
  const std::uint64_t at = std::uint64_t(line.dataOffset);
  if (!SldReadFloatsAt(*file->source, at, x, line.records, &file->error) ||
      !SldReadFloatsAt(*file->source, at + 4 * std::uint64_t(line.records), y, line.records,
                       &file->error))
    return FALSE;
  file->position = at + 8 * std::uint64_t(line.records);
  Project(file, projection, line.records, x, y);
  return TRUE;
}

// Fetches the first and last record with four reads of one value each, and leaves the position
// where it was. For 50 records at offset 1000 they lie at 1000 and 1196 for X, 1200 and 1396 for
// Y.
BOOL SldFileReadLineEnds(SldFile* file, const SldLine& line, float out[4],
                         const Projection* projection) {
  if (!Readable(file) || line.records < 1) return FALSE;
  const std::uint64_t at = std::uint64_t(line.dataOffset), n = std::uint64_t(line.records);
  float x[2], y[2];
  if (!SldReadFloatsAt(*file->source, at, &x[0], 1, &file->error) ||
      !SldReadFloatsAt(*file->source, at + 4 * (n - 1), &x[1], 1, &file->error) ||
      !SldReadFloatsAt(*file->source, at + 4 * n, &y[0], 1, &file->error) ||
      !SldReadFloatsAt(*file->source, at + 4 * (2 * n - 1), &y[1], 1, &file->error))
    return FALSE;
  Project(file, projection, 2, x, y);
  out[0] = x[0], out[1] = y[0], out[2] = x[1], out[3] = y[1];
  return TRUE;
}

// Values are stored slot by slot, each slot as long as the line has records. With offset 1000, 50
// records, first slot 2 and value index 10 the position is 1000 + 4 * 110 = 1440. The exact end of
// the file is accepted here; a read from there then fails.
BOOL SldFileSeekValue(SldFile* file, const SldLine& line, int variable, std::int32_t valueIndex) {
  const SldVariable* v = SldFileGetVariable(file, variable);
  if (!Readable(file) || !v) return FALSE;
  const std::int64_t at =
      std::int64_t(line.dataOffset) + 4 * (std::int64_t(line.records) * v->firstSlot + valueIndex);
  if (at < 0 || std::uint64_t(at) > file->source->Size()) return FALSE;
  file->position = std::uint64_t(at);
  return TRUE;
}

// Fills in the lines not cached yet and stops at the first that cannot be read, keeping those
// already done. It closes the stream only if it opened it; a stream of the caller stays open, but
// with its position moved.
BOOL SldFileCacheLineExtents(SldFile* file, const Projection* projection) {
  if (!file || !file->header) return FALSE;
  const bool opened = !file->source;
  if (opened && !SldFileOpenRead(file)) return FALSE;
  BOOL ok = TRUE;
  for (int i = 0; ok && i < file->header->lines; ++i) {
    if (SldFileHasLineExtent(file, i)) continue;
    SldLine line;
    float ends[4];
    // Read without projection, because SldFileSetLineExtent projects the ends; passing it here as
    // well would project them twice.
    ok = SldFileReadLine(file, i, &line) && SldFileReadLineEnds(file, line, ends, nullptr);
    if (ok) SldFileSetLineExtent(file, i, ends, projection);
  }
  if (opened) SldFileCloseStream(file);
  return ok;
}

// Takes stored coordinates in the order x, y, x, y and caches them projected. An index outside the
// table is ignored.
void SldFileSetLineExtent(SldFile* file, int line, const float ends[4],
                          const Projection* projection) {
  if (!file || line < 0 || std::size_t(line) * 4 + 4 > file->lineExtents.size()) return;
  float x[2] = {ends[0], ends[2]}, y[2] = {ends[1], ends[3]};
  Project(file, projection, 2, x, y);
  float* e = &file->lineExtents[std::size_t(line) * 4];
  e[0] = x[0], e[1] = y[0], e[2] = x[1], e[3] = y[1];
}

// Four zeros mean not cached, so a line whose two ends both lie at the origin is simply read
// again.
BOOL SldFileHasLineExtent(const SldFile* file, int line) {
  if (!file || line < 0 || std::size_t(line) * 4 + 4 > file->lineExtents.size()) return FALSE;
  const float* e = &file->lineExtents[std::size_t(line) * 4];
  return e[0] != 0 || e[1] != 0 || e[2] != 0 || e[3] != 0;
}

BOOL SldFileAllocLineBuffers(const SldFile* file, float** a, float** b, float** c) {
  if (!file || !file->header) return FALSE;
  return SldAllocArrays(*file->header, file->largestSampleRate, a, b, c);
}

// The allocation does not throw, so the styles may be null afterwards and users of the table must
// test for that.
void SldFileInitPointStyles(SldFile* file) {
  // As the flight-line layer makes them: values outside a style's range get no symbol.
  file->rangeModes[0] = file->rangeModes[1] = -1;
  file->styles.reset();
  if (file->variables.empty()) return;
  file->styles.reset(new (std::nothrow) PointStyle[file->variables.size()]);
  for (std::size_t i = 0; file->styles && i < file->variables.size(); ++i)
    SldDefaultSymbolStyle(file->variables[i], &file->styles[i]);
}

// Taken from the stored ranges of X and Y, in radians for a geographic file. With fewer than two
// variables the result is an empty default rectangle.
void SldFileGetStoredExtent(const SldFile* file, WorldRect* out) {
  *out = WorldRect();
  if (file->variables.size() < 2) return;
  out->xmin = file->variables[0].range.min;
  out->xmax = file->variables[0].range.max;
  out->ymin = file->variables[1].range.min;
  out->ymax = file->variables[1].range.max;
}

// Converts to degrees for a geographic file only, so 0.5 becomes about 28.65; other coordinates
// pass through unchanged.
void SldFileGetGeoExtent(const SldFile* file, WorldRect* out) {
  SldFileGetStoredExtent(file, out);
  if (!file->geographic) return;
  for (float* v : {&out->xmin, &out->xmax, &out->ymin, &out->ymax})
    *v = float(*v * kDegreesPerRadian);
}

void SldFileGetExtent(const SldFile* file, WorldRect* out, const Projection* projection) {
  SldFileGetStoredExtent(file, out);
  if (file->geographic && projection) ProjForwardBox(projection, out, TRUE);
}

void SldFileInfoText(SldFile* file, HWND owner, const Projection* projection) {
  if (!file || !file->header) return;
  WorldRect extent;
  // A geographic file shows its extent in degrees; any other shows it as stored.
  if (file->geographic)
    SldFileGetGeoExtent(file, &extent);
  else
    SldFileGetExtent(file, &extent, projection);
  // The current projection is named only for a geographic file, the one case in which it is
  // applied to the coordinates.
  LPCSTR current = file->geographic && projection && !ProjIsCurrentBlank(projection)
                       ? ProjGetCurrent(projection)
                       : nullptr;
  std::string text =
      SldFormatInfoText(file->version, *file->header, file->geographic, extent, current);
  MessageBox(owner, text.c_str(), file->path, MB_OK | MB_ICONINFORMATION);
}

SldHeader* SldFileGetHeader(SldFile* file) { return file ? file->header.get() : nullptr; }

// Index 0 is X and 1 is Y; an index out of range gives null, which the readers above rely on. The
// pointer leads into the file's own table and ends with SldFileClose or the next open.
SldVariable* SldFileGetVariable(SldFile* file, int index) {
  if (!file || index < 0 || std::size_t(index) >= file->variables.size()) return nullptr;
  return &file->variables[std::size_t(index)];
}

int SldFileGetMaxChannels(const SldFile* file) { return file->largestSampleRate; }
BOOL SldFileIsGeographic(const SldFile* file) { return file->geographic; }

// Changes the variables in memory without marking them as changed, so that a file opened without
// stored attributes brings no question about saving when it is closed.
void SldFileDefaultAttributes(SldFile* file) {
  SldApplyDefaultAttributes(file->variables.data(), int(file->variables.size()));
}
