// Stand-in for the unique ids of list entries until the File Display List gives them in its
// header; the list's module moves the declaration there and deletes this file. Meanwhile an
// entry's index stands for it, which a reorder does not keep.
#include "app/map/mapwnd.h"

int FdlEntryId(int index) { return index; }
