// Message boxes, fatal exits, memory wrappers and the string loader.
#include "library/msg.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "library/files.h"
#include "library/paths.h"
#include "library/shell.h"
#include "platform/msgbox.h"
#include "platform/resource.h"
#include "platform/user.h"

namespace {

// Shows formatted message boxes, ends the program on fatal errors, allocates memory and loads
// string-table texts. The plain boxes format into a heap buffer in MsgBoxV, while the fatal path
// formats on the stack in MsgFatalExitF and finishes in EndProgram. A failed allocation takes that
// path through OutOfMemory, so callers of the memory wrappers need no null check. Two things are
// shared by the whole program: the caption for the library's own boxes, and the ring of text
// buffers behind StrLoadResource.
constexpr long kMessageBufferSize = 5001;
constexpr int kRingSize = 8;
constexpr int kRingBufferSize = 766;

char* g_ring[kRingSize] = {};
// Starting at -1 makes the first load use buffer 0.
int g_ringIndex = -1;
std::string g_programCaption;

[[noreturn]] void EndProgram() {
  PostQuitMessage(1);
  // FatalAppExit ends the process, which is what the noreturn promise of the callers rests on.
  FatalAppExit(0, kMsgFarewellText);
}

[[noreturn]] void OutOfMemory(const char* name, long size) {
  MsgFatalExitF("Insufficient memory for %s (%ld)", name, size);
}

int BoxWithStyle(UINT style, LPCSTR caption, LPCSTR format, va_list args) {
  MsgBoxV(nullptr, caption, style, format, args);
  return 0;
}

}  // namespace

const char* const kMsgFarewellText = "Kestrov cannot go on and closes now.";

int MsgBoxV(HWND owner, LPCSTR caption, UINT style, LPCSTR format, va_list args) {
  // Without an owner no window would be blocked by the box, so task-modal style does it for the
  // program's own windows.
  if (!owner) style |= MB_TASKMODAL;
  char* buffer = static_cast<char*>(MemAlloc(kMessageBufferSize));
  // Text beyond 5000 characters is cut.
  std::vsnprintf(buffer, kMessageBufferSize, format, args);
  int result = MessageBox(owner, buffer, caption, style);
  MemFree(buffer);
  return result;
}

int MsgBoxF(HWND owner, LPCSTR caption, UINT style, LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  int result = MsgBoxV(owner, caption, style, format, args);
  va_end(args);
  return result;
}

int MsgInfo(LPCSTR caption, LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  BoxWithStyle(MB_OK, caption, format, args);
  va_end(args);
  return 0;
}

int MsgWarning(LPCSTR caption, LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  BoxWithStyle(MB_OK | MB_ICONWARNING, caption, format, args);
  va_end(args);
  return 0;
}

int MsgError(LPCSTR caption, LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  BoxWithStyle(MB_OK | MB_ICONERROR, caption, format, args);
  va_end(args);
  return 0;
}

void MsgSetProgramCaption(LPCSTR caption) { g_programCaption = caption ? caption : ""; }

LPCSTR MsgGetProgramCaption() {
  // The pointer refers to the stored caption itself, so it should not be held across a call to
  // MsgSetProgramCaption.
  return g_programCaption.empty() ? PathGetProgramName() : g_programCaption.c_str();
}

BOOL MsgAskYesNo(LPCSTR question) {
  return MessageBox(nullptr, question, MsgGetProgramCaption(),
                    MB_TASKMODAL | MB_ICONQUESTION | MB_YESNO) == IDYES;
}

// The formatted text comes first and the question follows on a line of its own.
BOOL MsgAskYesNoF(LPCSTR question, LPCSTR format, ...) {
  char* buffer = static_cast<char*>(MemAlloc(kMessageBufferSize));
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, kMessageBufferSize, format, args);
  va_end(args);
  if (n < 0) n = 0;
  // vsnprintf returns the length the full text would have had, which can exceed the buffer; the
  // clamp keeps buffer + n inside it. A text that fills the buffer leaves no room for the
  // question.
  if (n > kMessageBufferSize - 1) n = kMessageBufferSize - 1;
  std::snprintf(buffer + n, size_t(kMessageBufferSize - n), "\n%s", question);
  BOOL yes = MsgAskYesNo(buffer);
  MemFree(buffer);
  return yes;
}

// The path may be a stored DOS name ("C:\DATA\MAP.BOB"): the path helpers read it.
BOOL MsgAskSaveChanges(HWND owner, LPCSTR caption, LPCSTR path) {
  if (MsgBoxF(owner, caption, MB_TASKMODAL | MB_ICONQUESTION | MB_YESNO, "Save changes to %s ?",
              PathGetFileName(path)) != IDYES)
    return FALSE;
  // A missing file has no read-only mark to check, so Yes is enough.
  if (FileIsMissing(path)) return TRUE;
  return !FileCheckReadOnly(owner, path);
}

void MsgBeep() { MessageBeep(UINT(-1)); }

void MsgFatalExit(LPCSTR caption, LPCSTR text) {
  MessageBox(GetFocus(), text, caption, MB_ICONERROR | MB_TASKMODAL);
  EndProgram();
}

void MsgFatalExitF(LPCSTR format, ...) {
  if (format) {
    // On the stack because OutOfMemory leads here: taking this buffer from MemAlloc could fail
    // again and recurse.
    char buffer[kMessageBufferSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    MessageBox(nullptr, buffer, "Abort", MB_ICONERROR | MB_TASKMODAL);
  }
  EndProgram();
}

// A zero size still gets a block of its own: callers treat the result as a live block.
void* MemAlloc(long size) {
  void* block = std::malloc(size > 0 ? size_t(size) : 1);
  if (!block) OutOfMemory("MALLOC", size);
  return block;
}

void* MemCalloc(long count, long size) {
  // Used only in the error text and wrapped to 32 bits: 65536 x 65536 would be reported as 0,
  // while calloc receives both full factors.
  long product = long(std::int32_t(std::uint32_t(count) * std::uint32_t(size)));
  void* block =
      (count > 0 && size > 0) ? std::calloc(size_t(count), size_t(size)) : std::calloc(1, 1);
  if (!block) OutOfMemory("CALLOC", product);
  return block;
}

void* MemRealloc(void* block, long size) {
  // A size of zero keeps a one-byte block, since realloc with zero may free the block and return
  // null.
  void* grown = std::realloc(block, size > 0 ? size_t(size) : 1);
  if (!grown) OutOfMemory("REALLOC", size);
  return grown;
}

void* MemReallocArray(void* block, long count, long size) {
  if (count > 0 && size > 0 && count > LONG_MAX / size) OutOfMemory("REALLOC", count * size);
  return MemRealloc(block, count * size);
}

char* MemStrDup(LPCSTR text) {
  // The text must not be null, unlike the blocks given to MemFree.
  size_t length = std::strlen(text);
  char* copy = static_cast<char*>(std::malloc(length + 1));
  if (!copy) OutOfMemory("STRDUP", long(length));
  std::memcpy(copy, text, length + 1);
  return copy;
}

void* MemFree(void* block) {
  std::free(block);
  return nullptr;
}

char* MemFreeString(char* text) {
  std::free(text);
  return nullptr;
}

BOOL MemCheckLimit(LPCSTR caption, LPCSTR noun, long count, long maximum) {
  // A count equal to the maximum still passes; TRUE means the limit was broken.
  if (count <= maximum) return FALSE;
  MsgError(caption, "too many %s (%ld) (max=%ld)", noun, count, maximum);
  return TRUE;
}

LPSTR StrLoadResource(int id) {
  if (id < 0) {
    // Texts returned earlier point into these buffers and become invalid here.
    for (char*& buffer : g_ring) buffer = static_cast<char*>(MemFree(buffer));
    g_ringIndex = -1;
    return nullptr;
  }
  // The buffers are allocated and freed together, so the first one speaks for all eight.
  if (!g_ring[0]) {
    for (char*& buffer : g_ring) buffer = static_cast<char*>(MemAlloc(kRingBufferSize));
    g_ringIndex = -1;
  }
  // After buffer 7 comes buffer 0 again, overwriting the oldest text.
  g_ringIndex = (g_ringIndex + 1) % kRingSize;
  char* start = g_ring[g_ringIndex];
  char* target = start;
  int room = kRingBufferSize;
  for (;;) {
    int loaded = LoadString(GetAppInstance(), UINT(id), target, room);
    if (loaded < 0) loaded = 0;
    // When a continuation entry is absent or empty, this terminator lands on the "&" before it and
    // removes it.
    target[loaded] = '\0';
    room -= loaded;
    ++id;
    if (loaded == 0 || target[loaded - 1] != '&' || room <= 0) break;
    // The next entry starts on top of the "&": "ab&" followed by "cd" becomes "abcd".
    target += loaded - 1;
  }
  return start;
}
