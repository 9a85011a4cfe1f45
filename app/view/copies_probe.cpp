// The copies' test hook, off unless KESTROV_COPIES_PROBE names a file: tests that start real
// copies read there what each copy did with the messages it received, and can ask one to run
// a print job that lasts until they let it end.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/print/printjob.h"
#include "app/view/copies.h"
#include "app/view/mapview.h"
#include "platform/gdi.h"
#include "platform/messages.h"
#include "platform/user.h"

namespace {

constexpr UINT_PTR kProbePrintTimer = 0x4351;

struct Probe {
  int received = 0;
  int applied = 0;
  int printing = 0;  // 1 while the probe's job runs
  int printed = 0;
};
Probe g_probe;

const char* ProbePath() {
  const char* path = std::getenv("KESTROV_COPIES_PROBE");
  return path && *path ? path : nullptr;
}

// Written beside and renamed, so that a reader never meets half a file.
void Write(HWND window) {
  const char* path = ProbePath();
  if (!path) return;
  const std::string temp = std::string(path) + ".new";
  std::FILE* f = std::fopen(temp.c_str(), "w");
  if (!f) return;
  const WorldRect& v = MapView().currentView;
  RECT client{};
  if (window) GetClientRect(window, &client);
  std::fprintf(f, "received %d\napplied %d\nprinting %d\nprinted %d\n", g_probe.received,
               g_probe.applied, g_probe.printing, g_probe.printed);
  std::fprintf(f, "view %.9g %.9g %.9g %.9g\nclient %d %d\n", double(v.xmin), double(v.xmax),
               double(v.ymin), double(v.ymax), int(client.right), int(client.bottom));
  std::fclose(f);
  std::rename(temp.c_str(), path);
}

// A one-page job to the PDF file beside the probe, drawn until the file "<probe>.stop" exists
// (at most a minute), polling the interrupt check as a slow drawing does.
void CALLBACK ProbePrint(HWND window, UINT, UINT_PTR id, DWORD) {
  KillTimer(window, id);
  const std::string path = ProbePath();
  const std::string stop = path + ".stop";
  HDC dc = CreateDC(nullptr, "PDF", (path + ".pdf").c_str(), nullptr);
  if (!dc) return;
  if (PrintStartJob(nullptr, dc, "Kestrov probe")) {
    g_probe.printing = 1;
    Write(window);
    MoveToEx(dc, 100, 100, nullptr);
    LineTo(dc, 1000, 1000);
    for (int i = 0; i < 6000 && access(stop.c_str(), F_OK) != 0; ++i) {
      if (CheckDrawInterrupt(nullptr)) break;
      usleep(10000);
    }
    if (PrintEndJob(nullptr, dc)) g_probe.printed = 1;
    g_probe.printing = 0;
  }
  DeleteDC(dc);
  Write(window);
}

}  // namespace

void CopiesProbeReceived(HWND window) {
  if (!ProbePath()) return;
  ++g_probe.received;
  Write(window);
}

void CopiesProbeApplied(HWND window) {
  if (!ProbePath()) return;
  ++g_probe.applied;
  Write(window);
}

BOOL CopiesProbeRequest(HWND window, const std::string& text) {
  if (!ProbePath() || text != kCopiesProbePrint) return FALSE;
  // Not inside the sender's call: the job starts from this copy's own loop.
  SetTimer(window, kProbePrintTimer, 1, ProbePrint);
  return TRUE;
}
