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

// Prints the sections listed in a spec file, from choosing the file to the last page. The line
// sets are all built before printing starts, the print dialog runs once on the longest section,
// and its printer and scale then serve the whole set. Drawing reads the program-wide scale, so it
// is replaced around each section's drawing and put back afterwards.
constexpr const char* kDocName = "Kestrov Stacked Profiles";

// path is both input and output and must hold a terminated string on entry. The filter list needs
// two closing nulls; the literal's own terminator is the second.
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

int StpPrintSections(HWND owner, const std::vector<StpLineSet*>& sections,
                     const std::vector<std::string>& titles, int longest) {
  // Also covers the -1 that StpFindLongestSection gives for no section.
  if (longest < 0 || longest >= int(sections.size())) return 0;
  FloatRange r;
  StpGetRangeExtent(*sections[size_t(longest)], &r);
  StpScale job = StpGetScale();
  job.xOrigin = r.min, job.xEnd = r.max;
  char caption[128];
  std::snprintf(caption, sizeof caption,
                "Print Layout for Longest Stacked Profile of Set (%d of %d)", longest + 1,
                int(sections.size()));
  PRINTDLG pd;
  if (!StpPrintDialog(owner, *sections[size_t(longest)], caption, &pd, &job)) return 0;
  const int printed = StpPrintJobs(owner, &pd, job, sections, titles);
  // Released only here, since a cancelled dialog has already released the set-up itself.
  PrnRelease(&pd);
  return printed;
}

// titles must have an entry for each section. With one common scale the lengths stay comparable:
// at 50000, extents of 8000 and 5000 units print 160 and 100 wide.
int StpPrintJobs(HWND owner, PRINTDLG* pd, const StpScale& job,
                 const std::vector<StpLineSet*>& sections, const std::vector<std::string>& titles) {
  HDC dc = pd->hDC;
  if (!dc) return 0;
  int printed = 0;
  const long n = long(sections.size());
  // Paints of the windows would change the current scale in the middle of a page.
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
    // Saved and restored within each pass, so leaving the loop early cannot keep a section's range
    // as the current scale.
    const StpScale saved = StpGetScale();
    StpScale s = job;
    FloatRange r;
    StpGetRangeExtent(set, &r);
    s.xOrigin = r.min, s.xEnd = r.max;
    StpSetScale(s);
    const BOOL drawn = StpDrawAll(nullptr, dc, set, crossings, titles[size_t(i)].c_str());
    StpSetScale(saved);
    StpFreeCrossings(crossings);
    // Called even when drawing failed, so a started job is closed; the section then does not count
    // as printed.
    const int ended = PrintEndJob(owner, dc);
    if (!ended || !drawn) break;
    ++printed;
  }
  // Every way out of the loop is a break, so this is reached and window painting resumes.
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
    MessageBox(owner, "There are no stacked profile sections", path, MB_OK | MB_ICONSTOP);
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
  // All or nothing: one section that cannot be built stops the printing of the whole set.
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
    StpPrintSections(owner, sets, titles, StpFindLongestSection(sets));
  }
  // Also frees the sets built before a failure; printing only borrows them.
  for (StpLineSet* s : sets) StpFreeLineList(s);
}
