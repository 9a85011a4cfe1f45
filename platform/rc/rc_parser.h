// The resource compiler's parser: statements of a script into the model.
#pragma once

#include <string>
#include <vector>

#include "platform/rc/rc_model.h"

// Parses one script (and what it includes) into `out`. Throws RcError at the first error.
void RcParseScript(const std::string& path, const std::vector<std::string>& includeDirs,
                   RcScript& out);

// Checks the merged scripts: no resource or string defined twice. Throws RcError.
void RcCheckDuplicates(const RcScript& script);
