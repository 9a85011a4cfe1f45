// Stand-in for the file association until its module lands; the module deletes this file.
#include "app/desktop/file_assoc.h"

void FileAssocHousekeeping() {}
