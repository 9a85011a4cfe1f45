// Finding a file under a name that differs only in letter case, as data sets from DOS and
// Windows machines name them.
#pragma once

#include <string>

// The existing file or folder the name stands for: as given, else one component at a time
// without regard to (ASCII) case; "\" separates as "/" does. Where several entries of a folder
// match, the first in byte order is taken, so the choice does not depend on the folder's order.
bool PlatformFindExisting(const std::string& name, std::string* found);
