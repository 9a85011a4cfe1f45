// Ids of map.rc: the map window's menu and commands, the stacked-profile window's menu, the
// accelerator tables, the system-menu strings, bitmaps, icons and cursors. Read by the resource
// compiler and by the code, so only #defines.
#pragma once

// Menus and accelerator tables.
#define IDR_MAP_MENU 101
#define IDR_STP_MENU 102
#define IDR_MAP_KEYS 701
#define IDR_OTHER_KEYS 702

// Images.
#define IDB_TITLE 402
#define IDI_MAP 601
#define IDI_PROFILES 602
#define IDCUR_MAP 501
#define IDCUR_LEGEND_MOVE 503
#define IDCUR_LEGEND_SIZE 504

// Strings of the system menu.
#define IDS_ABOUT 1000
#define IDS_LAUNCH_COPY 1001
#define IDS_SYSTEM_INFO 1002
#define IDS_COPY_ID 1003
#define IDS_CALIBRATE_MONITOR 1004

// Map window: system menu.
#define IDM_LAUNCH_COPY 10
#define IDM_CALIBRATE_MONITOR 11
#define IDM_FILE_ASSOCIATION 12

// Map window: File.
#define IDM_FILE_DISPLAY_LIST 101
#define IDM_PRINT_MAP 102
#define IDM_NEW_COPY 103
#define IDM_SHELL 104
#define IDM_EXIT 105
#define IDM_CLOSE_ALL_COPIES 106
#define IDM_LIST_CHANGED 107  // posted when the list was replaced from outside the dialog

// Map window: Edit (205 to 207 are keys without items).
#define IDM_DISPLAY_ATTRIBUTES 201
#define IDM_MAP_LAYERS 202
#define IDM_COPY_TO_CLIPBOARD 203
#define IDM_FLIGHT_LINE_ATTRIBUTES 205
#define IDM_GRID_COLOURS 206
#define IDM_GENERAL_ATTRIBUTES 207

// Map window: View and Window.
#define IDM_ZOOM_PAN 301
#define IDM_ZOOM_BY_NUMBERS 302
#define IDM_UNDO_ZOOM 303
#define IDM_PREVIOUS_VIEWS 304
#define IDM_AUTO_REZOOM 305
#define IDM_ZOOM_ALL_COPIES 306
#define IDM_REDRAW 307
#define IDM_RESIZE_WINDOWS 308
#define IDM_TILE_COPIES_WIDE 309
#define IDM_TILE_COPIES_NARROW 310
#define IDM_TILE_PROFILES_WIDE 311
#define IDM_TILE_PROFILES_NARROW 312
#define IDM_XY_CURSOR 313
#define IDM_GRID_LEGEND 314
#define IDM_LEGENDS 315
#define IDM_LEGENDS_SHOW_ALL 316
#define IDM_LEGENDS_HIDE_ALL 317
#define IDM_FIRST_THEME_LEGEND 318  // one item per theme legend from here on

// Map window: Options.
#define IDM_FLIGHT_LINE_OPTIONS 501
#define IDM_ALT_LANGUAGE 502
#define IDM_ALT_COLOURS 503
#define IDM_PICK_OPTIONS 601
#define IDM_PICK_MENU_AT_POINT 602
#define IDM_MEASURE_INFO 603

// Map window: Lines.
#define IDM_LINE_BY_NAME 701
#define IDM_LINE_BY_MOUSE 702
#define IDM_MERGE_GRID_LINES 703
#define IDM_PRINT_PROFILE_SET 704

// Map window: Tools.
#define IDM_COMPILE_OBJECTS 801
#define IDM_COMPILE_FLIGHT_LINES 802
#define IDM_IMPORT_SHAPES 803
#define IDM_IMPORT_DXF 804
#define IDM_IMPORT_DBF_POINTS 805
#define IDM_POINT_ENTRY 806
#define IDM_REGISTER_GRID 807
#define IDM_EXPORT_SLD 808
#define IDM_DECOMPILE_OBJECTS 809
#define IDM_CROSS_POLYGONS 810
#define IDM_CROSS_MAP_SHEETS 811
#define IDM_GRID_VALUES 812
#define IDM_SYMBOL_VIEWER 813

// Help, in both windows' menus.
#define IDM_WEB_LINK1 9001
#define IDM_WEB_LINK2 9002
#define IDM_HELP_INDEX 9003
#define IDM_HELP_SEARCH 9004
#define IDM_TUTORIAL 9005
#define IDM_HELP_FILE_FORMATS 9006
#define IDM_ABOUT 9007
#define IDM_SYSTEM_INFO 9008
#define IDM_HELP_GETTING_STARTED 9009
#define IDM_HELP_PROFILES_STARTED 9010

// The user file menu's options.
#define IDM_USER_SHOW_NAMES 20000
#define IDM_USER_OPEN_ADD 20001
#define IDM_USER_OPEN_CLEAR 20002
#define IDM_USER_OPEN_NEW_COPY 20003
#define IDM_USER_CLEAR_LIST 20004
#define IDM_USER_DISPLAY_ORDER 20005
#define IDM_USER_FIRST_ITEM 20006

// Stacked-profile window (menu 102 and table 702): the same numbers as the map window's,
// other commands.
#define IDM_STP_PRINT 101
#define IDM_STP_EXPORT 102
#define IDM_STP_NEW_COPY 103
#define IDM_STP_SHELL 104
#define IDM_STP_CLOSE 105
#define IDM_STP_VARIABLE_ATTRIBUTES 201
#define IDM_STP_FILTERS 202
#define IDM_STP_GENERAL_ATTRIBUTES 203
#define IDM_STP_COPY_TO_CLIPBOARD 204
#define IDM_STP_ZOOM 301
#define IDM_STP_UNZOOM 302
#define IDM_STP_AUTO_REZOOM 303
#define IDM_STP_REDRAW 304
#define IDM_STP_ALWAYS_ON_TOP 305
#define IDM_STP_MAP_VIEW 306
#define IDM_STP_TILE_WIDE 307
#define IDM_STP_TILE_NARROW 308
#define IDM_STP_POLYGON_BACKGROUND 401
#define IDM_STP_PROFILE_ORDER 402
#define IDM_STP_TRACE_COLOUR_AXIS 403
#define IDM_STP_TRUE_DISTANCE 404
#define IDM_STP_LABEL_DISTANCE 405
#define IDM_STP_MEASURE_INFO 406
