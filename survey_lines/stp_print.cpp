// Printing a set of stacked profiles from a spec file: every section at the scale fitted to
// the longest, each as a one-page job of its own.
#include "survey_lines/stp_print.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/map/mapdraw.h"
#include "app/print/printjob.h"
#include "app/startup/config.h"
#include "layers/fdl.h"
#include "library/printer.h"
#include "platform/commdlg.h"
#include "platform/gdi.h"
#include "platform/msgbox.h"
#include "survey_lines/stp_private.h"
#include "survey_lines/stp_window_private.h"

namespace {

constexpr const char* kDocName = "Kestrov Stacked Profiles";

// The denominator at which the range fills the profile width of the page; the width is taken
// from the layout on the printer DC.
BOOL FitScale(HDC dc, StpScale* scale) {
  const FdlEntry* e = FdlGetEntry(FdlFindType(kFileSld));
  if (!e || !e->state || !e->firstTable) return FALSE;
  int page[2] = {0, 0};
  PrintGetPageSizeMm(dc, &page[0], &page[1]);
  const StpScale saved = StpGetScale();
  StpSetScale(*scale);
  StpLayout layout;
  const BOOL plotted = StpComputeLayout(dc, static_cast<const SldVariable*>(e->firstTable),
                                        static_cast<const SldHeader*>(e->state)->variables,
                                        float(page[0]), float(page[1]), &layout);
  StpSetScale(saved);
  if (!plotted || !(layout.profileWidth > 0)) return FALSE;
  float width = scale->xEnd - scale->xOrigin;
  if (!(width > 0)) width = 2.0f;
  scale->scale = PrintRoundScale(width * 1000.0f / layout.profileWidth) + 1.0f;
  return TRUE;
}

BOOL ChooseSpecFile(HWND owner, char* path, DWORD size) {
  OPENFILENAME ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = "Stacked profile specs (*.stp)\0*.stp\0All files (*.*)\0*.*\0";
  ofn.lpstrFile = path;
  ofn.nMaxFile = size;
  ofn.lpstrTitle = "Select input spec file for stacked profiles";
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
  return GetOpenFileName(&ofn);
}

}  // namespace

int StpPrintSections(HWND owner, PRINTDLG* pd, const std::vector<StpLineSet*>& sections,
                     const std::vector<std::string>& titles, int longest) {
  if (longest < 0 || longest >= int(sections.size())) return 0;
  HDC dc = pd->hDC ? pd->hDC : PrnCreateDC(pd);
  if (!dc) return 0;
  FloatRange r;
  StpGetRangeExtent(*sections[size_t(longest)], &r);
  StpScale job = StpGetScale();
  job.leftMargin = job.rightMargin = job.topMargin = job.bottomMargin = 0;
  job.xOrigin = r.min, job.xEnd = r.max;
  if (!FitScale(dc, &job)) return 0;
  int printed = 0;
  const long n = long(sections.size());
  StpSetPrinting(true);
  for (long i = 0; i < n; ++i) {
    StpLineSet& set = *sections[size_t(i)];
    std::vector<StpCrossing>* crossings = StpBuildCrossings(set);
    if (!PrintStartJob(owner, dc, kDocName)) {
      StpFreeCrossings(crossings);
      break;
    }
    PrintShowPrinter(pd);
    PrintShowPageCount(i + 1, n);
    const StpScale saved = StpGetScale();
    StpScale s = job;
    StpGetRangeExtent(set, &r);
    s.xOrigin = r.min, s.xEnd = r.max;
    StpSetScale(s);
    const BOOL drawn = StpDrawAll(nullptr, dc, set, crossings, titles[size_t(i)].c_str());
    StpSetScale(saved);
    StpFreeCrossings(crossings);
    const int ended = PrintEndJob(owner, dc);
    if (!ended || !drawn) break;
    ++printed;
  }
  StpSetPrinting(false);
  return printed;
}

void StpPrintSpecSet(HWND owner) {
  if (FdlFindType(kFileSld) < 0) return;
  char path[1024] = {};
  if (!ChooseSpecFile(owner, path, sizeof path)) return;
  StpSpec spec;
  if (!StpReadSpecFile(owner, path, &spec)) return;
  if (spec.sections.empty()) {
    MessageBox(owner, "There are no stacked profile specifications", path, MB_OK | MB_ICONSTOP);
    return;
  }
  char question[256];
  const long count = long(spec.sections.size());
  std::snprintf(question, sizeof question,
                "%ld stacked profile sections (%ld maps)\n>>>Note: the paper tray MUST contain %ld "
                "pieces of paper!<<<\nProceed to 'Print Setup' stage ?",
                count, spec.maps, count);
  if (MessageBox(owner, question, path, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  std::vector<StpLineSet*> sets;
  std::vector<std::string> titles;
  bool ok = true;
  for (const StpSpecSection& s : spec.sections) {
    StpLineSet* set = StpSectionLineSet(s);
    if (!set) {
      ok = false;
      break;
    }
    sets.push_back(set);
    titles.push_back(s.title);
  }
  if (ok) {
    const int longest = StpFindLongestSection(sets);
    PRINTDLG pd;
    if (PrnRunDialog(owner, &pd, FALSE, TRUE)) StpPrintSections(owner, &pd, sets, titles, longest);
    PrnRelease(&pd);
  }
  for (StpLineSet* s : sets) StpFreeLineList(s);
}
