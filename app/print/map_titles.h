// The titles, scale and date printed around the map.
#pragma once

void MapTitlesSetDefaults();
