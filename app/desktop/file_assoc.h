// Associating the survey file types with this program on the desktop.
#pragma once

void FileAssocHousekeeping();
