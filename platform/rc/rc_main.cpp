// kestrov_rc: compiles the resource scripts into a C++ source for the platform's table.
// Usage: kestrov_rc -o out.cpp [-n function] [-d out.d] [-I dir]... script.rc...
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/rc/rc_parser.h"
#include "platform/rc/rc_writer.h"

namespace {

// Command-line driver: reads the options, parses the named scripts into one shared RcScript, then
// writes the generated source and, with -d, a dependency file. Parse errors are reported script by
// script, so one run shows the first error of each, and an error in a script stops the run before
// an output is touched. The exit code is 2 for bad usage, 1 for an error and 0 for success.
int Usage() {
  std::cerr << "usage: kestrov_rc -o out.cpp [-n function] [-d out.d] [-I dir]... script.rc...\n";
  return 2;
}

void Report(const RcError& e) {
  std::cerr << e.loc.file << ":" << e.loc.line << ": error: " << e.what() << "\n";
}

// Writes beside the target and renames over it, so a failed write leaves the old file.
bool WriteFile(const std::string& path, const std::string& text) {
  std::string tmp = path + ".tmp";
  {
    // The block closes the stream before the rename, which on Windows can fail while the file is
    // open.
    std::ofstream f(tmp, std::ios::binary);
    if (!(f << text) || !f.flush()) return false;
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  return !ec;
}

}  // namespace

int main(int argc, char** argv) {
  std::string output, depfile, function = "ResourceTableOfScripts";
  std::vector<std::string> dirs, scripts;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // An option given last has no value to take, so it falls to the '-' branch below and ends in
    // the usage text.
    if ((a == "-o" || a == "-n" || a == "-d" || a == "-I") && i + 1 < argc) {
      std::string v = argv[++i];
      if (a == "-o")
        output = v;
      else if (a == "-n")
        function = v;
      else if (a == "-d")
        depfile = v;
      else
        dirs.push_back(v);
    } else if (!a.empty() && a[0] == '-') {
      return Usage();
    } else {
      scripts.push_back(a);
    }
  }
  if (output.empty()) return Usage();
  RcScript script;
  int errors = 0;
  for (const auto& s : scripts) {
    try {
      RcParseScript(s, dirs, script);
    } catch (const RcError& e) {
      Report(e);
      ++errors;
    }
  }
  // Looks across all scripts together, so it waits until each of them has parsed in full.
  if (errors == 0) {
    try {
      RcCheckDuplicates(script);
    } catch (const RcError& e) {
      Report(e);
      ++errors;
    }
  }
  if (errors) return 1;
  std::ostringstream src;
  RcWriteSource(script, function, src);
  if (!WriteFile(output, src.str())) {
    std::cerr << output << ": error: cannot write the output\n";
    return 1;
  }
  if (!depfile.empty()) {
    std::ostringstream dep;
    RcWriteDepfile(script, output, dep);
    if (!WriteFile(depfile, dep.str())) {
      std::cerr << depfile << ": error: cannot write the dependency file\n";
      return 1;
    }
  }
  return 0;
}
