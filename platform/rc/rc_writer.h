// The resource compiler's output: a C++ source holding the compiled table.
#pragma once

#include <ostream>
#include <string>

#include "platform/rc/rc_model.h"

// The table is handed out by `const ResourceTable& <function>()`, which the program registers
// with ResourceRegisterTable.
void RcWriteSource(const RcScript& script, const std::string& function, std::ostream& out);

// A make-style dependency line: `target` depends on every file the scripts read.
void RcWriteDepfile(const RcScript& script, const std::string& target, std::ostream& out);
