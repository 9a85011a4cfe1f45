// Stand-in for the map titles until their module lands; the module deletes this file.
#include "app/print/map_titles.h"

void MapTitlesSetDefaults() {}
