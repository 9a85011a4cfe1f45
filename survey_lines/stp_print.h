// Stacked-profile sets and export: the spec files (.stp) that list, map by map, the lines and
// record ranges to print, the printing of a set one section per job, and the export of the
// shown records to a text file (.xld).
//
// Refusals: StpParseSpec hands the message and the file line to the caller; StpReadSpecFile
// shows them once with the offer to edit the file. StpWriteXld hands its reason back and
// leaves any earlier file untouched.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/print.h"
#include "platform/types.h"
#include "survey_lines/stp.h"

// ---- Spec files.

// One listed piece: the line's position in the survey file and the records, from 0, inclusive.
struct StpSpecNode {
  int line = 0;
  int first = 0;
  int last = 0;
};
// One grid line of one map.
struct StpSpecSection {
  std::string title;
  std::vector<StpSpecNode> nodes;
};
struct StpSpec {
  long maps = 0;
  std::vector<StpSpecSection> sections;
};
// Why a spec was refused: the message, the file line (from 1) and its text. A record range
// outside its line also carries the figures of the "npt" box (from 0).
struct StpSpecError {
  std::string message;
  long fileLine = 0;
  std::string text;
  bool badRange = false;
  int first = 0, last = 0, line = 0, records = 0;
};

constexpr int kStpSpecLineMax = 300;

// Parses the text against the survey's lines (their record counts, in file order).
BOOL StpParseSpec(std::string_view text, const std::vector<int>& lineRecords, StpSpec* out,
                  StpSpecError* error);
// Reads the file against the listed survey layer; an error is shown (with the offer to edit)
// and the result is FALSE.
BOOL StpReadSpecFile(HWND owner, LPCSTR path, StpSpec* out);
// The section whose shown X range is widest; ties keep the first. -1 for none.
int StpFindLongestSection(const std::vector<StpLineSet*>& sections);
// The section's line set (nodes read from the survey layer); null when a line cannot be read.
StpLineSet* StpSectionLineSet(const StpSpecSection& section);
// Command 704: choose a spec file and print its sections, each as a job of its own.
void StpPrintSpecSet(HWND owner);
// The print dialog run on the longest section, then one job per section; the number printed.
int StpPrintSections(HWND owner, const std::vector<StpLineSet*>& sections,
                     const std::vector<std::string>& titles, int longest);
// One job per section at the job's scale and margins, each over its own X range; a failed or
// interrupted page ends the loop. The number printed.
int StpPrintJobs(HWND owner, PRINTDLG* pd, const StpScale& job,
                 const std::vector<StpLineSet*>& sections, const std::vector<std::string>& titles);

// ---- The print dialog.

// Kept while the program runs.
struct StpPrintOptions {
  BOOL background = FALSE;
  BOOL printScale = TRUE;
};
StpPrintOptions& StpPrintKeptOptions();
// Runs the print dialog for the set (the caption replaces the dialog's when given: printing a
// set); `job` holds the X range on entry. TRUE with the printer's DC in `pd` and the scale and
// margins in `job`; FALSE (the set-up released) when cancelled.
BOOL StpPrintDialog(HWND owner, const StpLineSet& set, LPCSTR caption, PRINTDLG* pd, StpScale* job);

// ---- Export.

// Removes in place every character that is not a letter, a digit or one of
// "_^$~!#%&-{}()@'`".
void StrKeepFileNameChars(std::string* text);
// The proposed export name from the first line's name and the survey file's name.
std::string StpXldDefaultName(const std::string& lineName, const std::string& surveyFileName);
// Writes the shown records of the set to `path` (beside, then renamed over it). `step` is
// called before each record; FALSE from it cancels. FALSE with the reason on failure.
BOOL StpWriteXld(const StpLineSet& set, const std::string& path, const std::function<BOOL()>& step,
                 std::string* reason);
// Command 102 of a stacked-profile window.
BOOL StpExportXld(HWND window);

// ---- Order and background dialogs.

// The rows of the order dialog for the slots (index of the variable, negative: superimposed).
std::vector<std::string> StpOrderRows(const SldVariable* table, const std::vector<int>& slots);
// Swaps slot i with i + delta; a superimposed slot that reaches the first row is cleared.
BOOL StpOrderMove(std::vector<int>* slots, int i, int delta);
int StpEditOrder(HWND owner, FdlEntry* entry);
int StpEditBackgroundType(HWND owner, int* type);
