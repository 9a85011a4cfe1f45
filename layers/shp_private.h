// Shared by the shape reader's sources.
#pragma once

#include <string>

#include "layers/shp.h"

// "roads.shp: record 7: ", the start of every record message.
std::string ShpRecordName(const ShapeReader* reader);
int ShpPointSize(const ShapeReader* reader);  // bytes a stored point takes
BOOL ShpReadParts(ShapeReader* reader, BOOL read);
BOOL ShpReadPoints(ShapeReader* reader, BOOL read);
void ShpGrowPoints(ShapeReader* reader, std::int32_t n);
void ShpGrowParts(ShapeReader* reader, std::int32_t n);
// The n bytes at offset, from the window or read for them; null with the reason set.
const std::uint8_t* ShpFetch(ShapeReader* reader, std::uint64_t offset, std::size_t n,
                             const char* what, std::string* reason);
