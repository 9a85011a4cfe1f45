// Ids of objects.rc: object layers, the object compiler and de-compiler, the symbol viewer and
// the point scale dialog. Read by the resource compiler and by the code, so only #defines.
#pragma once

#define IDS_OBJECT_ATTRIBUTES_CHANGED 1278
#define IDS_SLD_INTERSECTIONS_NONE 1286
