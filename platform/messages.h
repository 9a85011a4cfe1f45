// Window messages, window and class styles, show and position codes, and the records that
// travel with messages (MSG, WNDCLASS, CREATESTRUCT, PAINTSTRUCT, ...).
#pragma once

#include "platform/types.h"

#ifndef CALLBACK
#define CALLBACK
#endif
#ifndef WINAPI
#define WINAPI
#endif

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);

// Messages
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
// The low word of wParam holds one of the WA_ codes below.
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETREDRAW = 0x000B;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUERYENDSESSION = 0x0011;
// Ends a message loop: GetMessage returns zero for it, so it is not dispatched to a window
// procedure.
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SYSCOLORCHANGE = 0x0015;
constexpr UINT WM_ENDSESSION = 0x0016;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_WININICHANGE = 0x001A;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_FONTCHANGE = 0x001D;
constexpr UINT WM_CANCELMODE = 0x001F;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_MOUSEACTIVATE = 0x0021;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_DRAWITEM = 0x002B;
constexpr UINT WM_MEASUREITEM = 0x002C;
constexpr UINT WM_DELETEITEM = 0x002D;
constexpr UINT WM_VKEYTOITEM = 0x002E;
constexpr UINT WM_CHARTOITEM = 0x002F;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_COMPAREITEM = 0x0039;
// This one comes before a change and its WINDOWPOS may still be edited by the window;
// WM_WINDOWPOSCHANGED reports the result afterwards.
constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
constexpr UINT WM_COPYDATA = 0x004A;
// Numbers do not follow time: WM_NCCREATE arrives before WM_CREATE, and WM_NCDESTROY arrives after
// WM_DESTROY.
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_NCCALCSIZE = 0x0083;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_NCPAINT = 0x0085;
constexpr UINT WM_NCACTIVATE = 0x0086;
constexpr UINT WM_GETDLGCODE = 0x0087;
// The four non-client mouse messages lie 0x160 below their client twins: 0x00A1 + 0x160 = 0x0201,
// WM_LBUTTONDOWN.
constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_NCLBUTTONUP = 0x00A2;
constexpr UINT WM_NCLBUTTONDBLCLK = 0x00A3;
// A range limit with the same value as WM_KEYDOWN, so the two cannot both be case labels in one
// switch.
constexpr UINT WM_KEYFIRST = 0x0100;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_DEADCHAR = 0x0103;
// The Alt variants are the plain messages plus 4: 0x0100 becomes 0x0104 and 0x0102 becomes 0x0106.
// The accelerator code accepts either form and then checks Alt itself.
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_KEYLAST = 0x0108;
constexpr UINT WM_INITDIALOG = 0x0110;
// The low word of wParam is the command and the high word tells the source: 0 from a menu, 1 from
// an accelerator. Command 100 from an accelerator is 0x00010064.
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
// For an accelerator whose command is in the menu bar, this is sent first with the bar, then
// WM_INITMENUPOPUP for each popup on the path, so the item's state is fresh before it is tested.
constexpr UINT WM_INITMENU = 0x0116;
// wParam is the popup; the low word of lParam is its position and the high word is 1 for the
// system menu. Position 2 gives 2 in a menu bar and 0x00010002 in the system menu.
constexpr UINT WM_INITMENUPOPUP = 0x0117;
// TrackPopupMenu sends this with wParam 0xFFFF0000 and lParam 0 when the popup closes without a
// choice, unless TPM_NONOTIFY is set.
constexpr UINT WM_MENUSELECT = 0x011F;
constexpr UINT WM_MENUCHAR = 0x0120;
constexpr UINT WM_ENTERIDLE = 0x0121;
// The seven colour messages run without a gap from 0x0132 to 0x0138, so a range test can catch
// them together.
constexpr UINT WM_CTLCOLORMSGBOX = 0x0132;
constexpr UINT WM_CTLCOLOREDIT = 0x0133;
constexpr UINT WM_CTLCOLORLISTBOX = 0x0134;
constexpr UINT WM_CTLCOLORBTN = 0x0135;
constexpr UINT WM_CTLCOLORDLG = 0x0136;
constexpr UINT WM_CTLCOLORSCROLLBAR = 0x0137;
constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
constexpr UINT WM_MOUSEFIRST = 0x0200;
constexpr UINT WM_MOUSEMOVE = 0x0200;
// Each button has three codes in the order down, up, double click, with left, right and middle
// following one another. Right up is 0x0201 + 3 + 1 = 0x0205.
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
// The upper limit for mouse range tests. It equals WM_MOUSEWHEEL, so a mouse message with a higher
// number would fall outside such tests unless this is raised.
constexpr UINT WM_MOUSELAST = 0x020A;
constexpr UINT WM_PARENTNOTIFY = 0x0210;
constexpr UINT WM_ENTERMENULOOP = 0x0211;
constexpr UINT WM_EXITMENULOOP = 0x0212;
constexpr UINT WM_MDICREATE = 0x0220;
constexpr UINT WM_ENTERSIZEMOVE = 0x0231;
constexpr UINT WM_EXITSIZEMOVE = 0x0232;
constexpr UINT WM_DROPFILES = 0x0233;
constexpr UINT WM_CUT = 0x0300;
constexpr UINT WM_COPY = 0x0301;
constexpr UINT WM_PASTE = 0x0302;
constexpr UINT WM_CLEAR = 0x0303;
constexpr UINT WM_UNDO = 0x0304;
constexpr UINT WM_QUERYNEWPALETTE = 0x030F;
constexpr UINT WM_PALETTEISCHANGING = 0x0310;
constexpr UINT WM_PALETTECHANGED = 0x0311;
// Private messages start here, and their meaning depends on the receiving window: the two DM_
// messages below take 0x0400 and 0x0401, which another class may use for something else.
constexpr UINT WM_USER = 0x0400;

// Dialog-manager messages (answered by the dialog procedure of the dialog module).
constexpr UINT WM_NEXTDLGCTL = 0x0028;
constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;

// Window styles
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
// Two bits, 0x00800000 and 0x00400000. A window with only WS_BORDER also gives a non-zero result
// for `style & WS_CAPTION`, so test for a title bar by comparing with the whole value.
constexpr DWORD WS_CAPTION = 0x00C00000;  // WS_BORDER | WS_DLGFRAME
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
// WS_GROUP and WS_TABSTOP share their bits with WS_MINIMIZEBOX and WS_MAXIMIZEBOX. The first pair
// applies to controls in a dialog, the second to windows with a title bar, so check the kind of
// window before reading them.
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
// Zero, like WS_OVERLAPPED, so no bit test can find it; an overlapped window is one with neither
// WS_POPUP nor WS_CHILD.
constexpr DWORD WS_TILED = WS_OVERLAPPED;
constexpr DWORD WS_ICONIC = WS_MINIMIZE;
constexpr DWORD WS_SIZEBOX = WS_THICKFRAME;
// Adds up to 0x00CF0000.
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
// Comes to 0x80880000. It has the border bit but not WS_DLGFRAME, so a title bar needs WS_CAPTION
// added.
constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;
constexpr DWORD WS_CHILDWINDOW = WS_CHILD;
constexpr DWORD WS_TILEDWINDOW = WS_OVERLAPPEDWINDOW;

// Extended window styles
constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
// These bits belong to a separate style word, read through GWL_EXSTYLE and passed in dwExStyle.
// They must not be mixed into the ordinary style, where the same numbers mean other things.
constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_ACCEPTFILES = 0x00000010;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;

// Class styles
constexpr UINT CS_VREDRAW = 0x0001;
// Redraws on a change of width, while CS_VREDRAW does so on a change of height; a window that
// centres its content needs both.
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_OWNDC = 0x0020;
constexpr UINT CS_CLASSDC = 0x0040;
constexpr UINT CS_PARENTDC = 0x0080;
constexpr UINT CS_NOCLOSE = 0x0200;
constexpr UINT CS_SAVEBITS = 0x0800;
constexpr UINT CS_BYTEALIGNCLIENT = 0x1000;
constexpr UINT CS_GLOBALCLASS = 0x4000;

// The smallest 32-bit int, -2147483648, used as a marker. Compare against it before doing
// arithmetic, since subtracting from it overflows.
constexpr int CW_USEDEFAULT = int(0x80000000);

// ShowWindow
constexpr int SW_HIDE = 0;
// The SW_ codes are a plain sequence, not bits, so compare them with ==. SW_NORMAL and SW_MAXIMIZE
// repeat the values of SW_SHOWNORMAL and SW_SHOWMAXIMIZED and cannot stand beside them in a
// switch.
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWDEFAULT = 10;

// WM_SIZE wParam
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;

// WM_ACTIVATE wParam (low word)
constexpr WORD WA_INACTIVE = 0;
// Compare only the low word of wParam with these, because the high word carries the minimised
// state.
constexpr WORD WA_ACTIVE = 1;
constexpr WORD WA_CLICKACTIVE = 2;

// SetWindowPos
constexpr UINT SWP_NOSIZE = 0x0001;
// The SWP_NO flags switch parts off, so passing 0 moves, sizes, reorders and activates. SWP_NOSIZE
// | SWP_NOMOVE | SWP_NOZORDER is 0x0007 and leaves all three alone.
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_DRAWFRAME = SWP_FRAMECHANGED;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_NOCOPYBITS = 0x0100;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;
constexpr UINT SWP_NOREPOSITION = SWP_NOOWNERZORDER;
// These are inline constants and not constexpr because a reinterpret_cast is not allowed in a
// constant expression. HWND_TOP equals a null handle, so a null "insert after" window means the
// top.
inline const HWND HWND_TOP = reinterpret_cast<HWND>(0);
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(1);
// A marker for the z-order argument, not the handle of a window.
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(-1);
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);
// Broadcast target of PostMessage/SendMessage: every top-level window.
inline const HWND HWND_BROADCAST = reinterpret_cast<HWND>(0xFFFF);

// Get/SetWindowLong(Ptr) offsets
constexpr int GWL_WNDPROC = -4;
// Negative offsets name fixed fields of the window, while offsets from 0 upwards address its extra
// bytes. The GWLP_ names are equal to the GWL_ ones.
constexpr int GWLP_WNDPROC = GWL_WNDPROC;
constexpr int GWL_HINSTANCE = -6;
constexpr int GWLP_HINSTANCE = GWL_HINSTANCE;
constexpr int GWL_HWNDPARENT = -8;
constexpr int GWLP_HWNDPARENT = GWL_HWNDPARENT;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWL_USERDATA = -21;
constexpr int GWLP_USERDATA = GWL_USERDATA;
constexpr int GWL_ID = -12;
constexpr int GWLP_ID = GWL_ID;
constexpr int GWW_HINSTANCE = GWL_HINSTANCE;
constexpr int GWW_HWNDPARENT = GWL_HWNDPARENT;
constexpr int GWW_ID = GWL_ID;
// Dialog slots: the first window extra bytes of a dialog, one pointer each.
constexpr int DWL_MSGRESULT = 0;
// The offsets follow the pointer size: with 8-byte pointers the slots lie at 0, 8 and 16 and the
// dialog needs 24 extra bytes; with 4-byte pointers they lie at 0, 4 and 8 and it needs 12.
constexpr int DWL_DLGPROC = int(sizeof(LONG_PTR));
constexpr int DWL_USER = int(2 * sizeof(LONG_PTR));
constexpr int DWLP_MSGRESULT = DWL_MSGRESULT;
constexpr int DWLP_DLGPROC = DWL_DLGPROC;
constexpr int DWLP_USER = DWL_USER;
// Window extra bytes a dialog class needs for the slots above.
constexpr int DLGWINDOWEXTRA = int(3 * sizeof(LONG_PTR));

// Get/SetClassLong(Ptr) offsets
constexpr int GCL_MENUNAME = -8;
// Class offsets are a separate set from window offsets, though numbers coincide: -12 is the cursor
// here and GWL_ID there, so using the wrong accessor reads another field without any error from
// the compiler.
constexpr int GCL_HBRBACKGROUND = -10;
constexpr int GCL_HCURSOR = -12;
constexpr int GCL_HICON = -14;
constexpr int GCL_HMODULE = -16;
constexpr int GCL_CBWNDEXTRA = -18;
constexpr int GCL_CBCLSEXTRA = -20;
constexpr int GCL_WNDPROC = -24;
constexpr int GCL_STYLE = -26;

// GetWindow
constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
// Asks for the owner, a different relation from the parent of a child window.
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;

// System colours
constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_DESKTOP = COLOR_BACKGROUND;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
// As a class background the index is stored plus one, so this colour is given as 6. Without the
// shift COLOR_SCROLLBAR, index 0, would look like no brush.
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_INACTIVEBORDER = 11;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_3DFACE = COLOR_BTNFACE;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_3DSHADOW = COLOR_BTNSHADOW;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DHILIGHT = COLOR_BTNHIGHLIGHT;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;
// One more than the last index, 24, so an array of this size has a slot for each colour. A new
// colour at the end needs this raised with it.
constexpr int COLOR_COUNT = 25;

// System metrics
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
// The CX and CY names are not a pair here: this is the width of a vertical bar and the next is the
// height of a horizontal one. The arrow sizes along the bars come later, as 20 and 21.
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CYVTHUMB = 9;
constexpr int SM_CXHTHUMB = 10;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXCURSOR = 13;
constexpr int SM_CYCURSOR = 14;
constexpr int SM_CYMENU = 15;
constexpr int SM_CXFULLSCREEN = 16;
constexpr int SM_CYFULLSCREEN = 17;
// The metric numbers have gaps, for instance from 17 to 20 and from 21 to 28, so a loop or a table
// over them must cope with indices that have no name here.
constexpr int SM_CYVSCROLL = 20;
constexpr int SM_CXHSCROLL = 21;
constexpr int SM_CXMIN = 28;
constexpr int SM_CYMIN = 29;
constexpr int SM_CXSIZE = 30;
constexpr int SM_CYSIZE = 31;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXMINTRACK = 34;
constexpr int SM_CYMINTRACK = 35;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
constexpr int SM_CXICONSPACING = 38;
constexpr int SM_CYICONSPACING = 39;
constexpr int SM_CMOUSEBUTTONS = 43;
constexpr int SM_CXMAXIMIZED = 61;
constexpr int SM_CYMAXIMIZED = 62;

// SystemParametersInfo
constexpr UINT SPI_GETWORKAREA = 0x0030;

// Virtual keys
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_CANCEL = 0x03;
// Mouse buttons share the key number space, and the middle one is 4 because VK_CANCEL takes 3.
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_CLEAR = 0x0C;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
// The Alt key, not a menu. The accelerator code asks for its state when the key message does not
// already say that Alt is held.
constexpr int VK_MENU = 0x12;
constexpr int VK_PAUSE = 0x13;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
// Key codes are not characters: 0x25 is the left arrow in WM_KEYDOWN but "%" in WM_CHAR. For this
// reason an accelerator entry states by FVIRTKEY which of the two its key is.
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_SELECT = 0x29;
constexpr int VK_PRINT = 0x2A;
constexpr int VK_SNAPSHOT = 0x2C;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_HELP = 0x2F;
// '0'..'9' and 'A'..'Z' are their ASCII codes.
constexpr int VK_NUMPAD0 = 0x60;
// The digit is the code minus VK_NUMPAD0: 0x67 - 0x60 = 7. These differ from the digits of the
// main key row, which use their ASCII codes.
constexpr int VK_NUMPAD1 = 0x61;
constexpr int VK_NUMPAD2 = 0x62;
constexpr int VK_NUMPAD3 = 0x63;
constexpr int VK_NUMPAD4 = 0x64;
constexpr int VK_NUMPAD5 = 0x65;
constexpr int VK_NUMPAD6 = 0x66;
constexpr int VK_NUMPAD7 = 0x67;
constexpr int VK_NUMPAD8 = 0x68;
constexpr int VK_NUMPAD9 = 0x69;
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SEPARATOR = 0x6C;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
constexpr int VK_F1 = 0x70;
// Function key n is VK_F1 + n - 1, so F10 is 0x70 + 9 = 0x79.
constexpr int VK_F2 = 0x71;
constexpr int VK_F3 = 0x72;
constexpr int VK_F4 = 0x73;
constexpr int VK_F5 = 0x74;
constexpr int VK_F6 = 0x75;
constexpr int VK_F7 = 0x76;
constexpr int VK_F8 = 0x77;
constexpr int VK_F9 = 0x78;
constexpr int VK_F10 = 0x79;
constexpr int VK_F11 = 0x7A;
constexpr int VK_F12 = 0x7B;
constexpr int VK_NUMLOCK = 0x90;
constexpr int VK_SCROLL = 0x91;
// The characters beside these codes are those of a US keyboard; on other layouts the same code can
// produce a different character, so use WM_CHAR for text.
constexpr int VK_OEM_1 = 0xBA;       // ;:
constexpr int VK_OEM_PLUS = 0xBB;    // =+
constexpr int VK_OEM_COMMA = 0xBC;   // ,<
constexpr int VK_OEM_MINUS = 0xBD;   // -_
constexpr int VK_OEM_PERIOD = 0xBE;  // .>
constexpr int VK_OEM_2 = 0xBF;       // /?
constexpr int VK_OEM_3 = 0xC0;       // `~
constexpr int VK_OEM_4 = 0xDB;       // [{
constexpr int VK_OEM_5 = 0xDC;       // \|
constexpr int VK_OEM_6 = 0xDD;       // ]}
constexpr int VK_OEM_7 = 0xDE;       // '"

// Mouse-message key state (wParam)
constexpr WPARAM MK_LBUTTON = 0x0001;
// These are bits that may be set together, so test with & and not with ==. Alt has none here and
// has to be asked for through VK_MENU.
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;
// One notch of the wheel. The high word of wParam is a signed multiple or fraction of it: 240 is
// two notches, and finer wheels send less than 120, so handlers should add up the remainders.
constexpr int WHEEL_DELTA = 120;

// Hit-test codes (WM_NCHITTEST, low word of WM_SETCURSOR's lParam)
constexpr int HTERROR = -2;
// The code travels in a 16-bit word, where -1 becomes 0xFFFF. Widen it as a signed short before
// comparing, or 65535 will not match.
constexpr int HTTRANSPARENT = -1;
constexpr int HTNOWHERE = 0;
constexpr int HTCLIENT = 1;
constexpr int HTCAPTION = 2;
constexpr int HTSYSMENU = 3;
constexpr int HTMENU = 5;
constexpr int HTHSCROLL = 6;
constexpr int HTVSCROLL = 7;
constexpr int HTMINBUTTON = 8;
constexpr int HTMAXBUTTON = 9;
// The eight sizing edges and corners run from 10 to 17 without a gap, so a range test from HTLEFT
// to HTBOTTOMRIGHT covers them.
constexpr int HTLEFT = 10;
constexpr int HTRIGHT = 11;
constexpr int HTTOP = 12;
constexpr int HTTOPLEFT = 13;
constexpr int HTTOPRIGHT = 14;
constexpr int HTBOTTOM = 15;
constexpr int HTBOTTOMLEFT = 16;
constexpr int HTBOTTOMRIGHT = 17;
constexpr int HTBORDER = 18;
constexpr int HTCLOSE = 20;

// System cursors: LoadCursor(nullptr, IDC_...)
inline LPCSTR IDC_ARROW = MAKEINTRESOURCE(32512);
// These are numbers carried in a pointer, not strings, and must never be read through.
inline LPCSTR IDC_IBEAM = MAKEINTRESOURCE(32513);
inline LPCSTR IDC_WAIT = MAKEINTRESOURCE(32514);
inline LPCSTR IDC_CROSS = MAKEINTRESOURCE(32515);
inline LPCSTR IDC_UPARROW = MAKEINTRESOURCE(32516);
inline LPCSTR IDC_SIZE = MAKEINTRESOURCE(32640);
inline LPCSTR IDC_ICON = MAKEINTRESOURCE(32641);
inline LPCSTR IDC_SIZENWSE = MAKEINTRESOURCE(32642);
inline LPCSTR IDC_SIZENESW = MAKEINTRESOURCE(32643);
inline LPCSTR IDC_SIZEWE = MAKEINTRESOURCE(32644);
inline LPCSTR IDC_SIZENS = MAKEINTRESOURCE(32645);
inline LPCSTR IDC_SIZEALL = MAKEINTRESOURCE(32646);
inline LPCSTR IDC_NO = MAKEINTRESOURCE(32648);
inline LPCSTR IDC_HAND = MAKEINTRESOURCE(32649);
inline LPCSTR IDC_APPSTARTING = MAKEINTRESOURCE(32650);
inline LPCSTR IDC_HELP = MAKEINTRESOURCE(32651);
// System icons: LoadIcon(nullptr, IDI_...)
inline LPCSTR IDI_APPLICATION = MAKEINTRESOURCE(32512);
// Icons reuse the cursor numbers: 32513 is IDC_IBEAM as well. Only the loading function tells
// which is meant.
inline LPCSTR IDI_HAND = MAKEINTRESOURCE(32513);
inline LPCSTR IDI_QUESTION = MAKEINTRESOURCE(32514);
inline LPCSTR IDI_EXCLAMATION = MAKEINTRESOURCE(32515);
inline LPCSTR IDI_ASTERISK = MAKEINTRESOURCE(32516);

// PeekMessage
constexpr UINT PM_NOREMOVE = 0x0000;
// The bit that takes the message off the queue. PM_NOREMOVE is 0, so look for the absence of this
// bit instead of testing for that one.
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;

// GetQueueStatus / GetInputState
constexpr UINT QS_KEY = 0x0001;
constexpr UINT QS_MOUSEMOVE = 0x0002;
constexpr UINT QS_MOUSEBUTTON = 0x0004;
constexpr UINT QS_POSTMESSAGE = 0x0008;
constexpr UINT QS_TIMER = 0x0010;
constexpr UINT QS_PAINT = 0x0020;
constexpr UINT QS_SENDMESSAGE = 0x0040;
// The combined masks build on each other: QS_MOUSE is 0x0006, QS_INPUT is 0x0007 and QS_ALLINPUT
// is 0x007F.
constexpr UINT QS_MOUSE = QS_MOUSEMOVE | QS_MOUSEBUTTON;
constexpr UINT QS_INPUT = QS_MOUSE | QS_KEY;
constexpr UINT QS_ALLINPUT = QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_SENDMESSAGE;

// WM_SYSCOMMAND codes. The low four bits are the platform's own; application ids in the system
// menu (small numbers) arrive as they were given.
constexpr WPARAM SC_SIZE = 0xF000;
// Clear the low four bits before comparing: 0xF012 & 0xFFF0 is 0xF010, a move. Test a program's
// own ids unmasked, since the same mask would turn 100 into 96.
constexpr WPARAM SC_MOVE = 0xF010;
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_ICON = SC_MINIMIZE;
constexpr WPARAM SC_MAXIMIZE = 0xF030;
constexpr WPARAM SC_ZOOM = SC_MAXIMIZE;
constexpr WPARAM SC_NEXTWINDOW = 0xF040;
constexpr WPARAM SC_PREVWINDOW = 0xF050;
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_VSCROLL = 0xF070;
constexpr WPARAM SC_HSCROLL = 0xF080;
constexpr WPARAM SC_MOUSEMENU = 0xF090;
constexpr WPARAM SC_KEYMENU = 0xF100;
// The standard system menu uses this and its siblings as item ids, so a program's own items there
// should stay below 0xF000.
constexpr WPARAM SC_RESTORE = 0xF120;
constexpr WPARAM SC_TASKLIST = 0xF130;

// WM_SETREDRAW etc. use TRUE/FALSE. WM_ERASEBKGND answers non-zero when erased.

// Scroll bar codes (WM_HSCROLL/WM_VSCROLL low word, and SetScrollPos bars)
constexpr int SB_HORZ = 0;
// The int constants choose a bar and the WORD constants below are actions. Both sets start at 0,
// so a mix-up compiles without complaint.
constexpr int SB_VERT = 1;
constexpr int SB_CTL = 2;
constexpr int SB_BOTH = 3;
constexpr WORD SB_LINEUP = 0;
// The horizontal names repeat the vertical values, so one handler can serve both bars, but a
// switch may list only one name of each pair.
constexpr WORD SB_LINELEFT = 0;
constexpr WORD SB_LINEDOWN = 1;
constexpr WORD SB_LINERIGHT = 1;
constexpr WORD SB_PAGEUP = 2;
constexpr WORD SB_PAGELEFT = 2;
constexpr WORD SB_PAGEDOWN = 3;
constexpr WORD SB_PAGERIGHT = 3;
// With this code and SB_THUMBTRACK the high word of wParam holds the position: tracking at 300
// arrives as MAKEWPARAM(5, 300). Sixteen bits cannot carry a position above 65535.
constexpr WORD SB_THUMBPOSITION = 4;
constexpr WORD SB_THUMBTRACK = 5;
constexpr WORD SB_TOP = 6;
constexpr WORD SB_LEFT = 6;
constexpr WORD SB_BOTTOM = 7;
constexpr WORD SB_RIGHT = 7;
constexpr WORD SB_ENDSCROLL = 8;

// WM_NCCALCSIZE answers
constexpr LRESULT WVR_VALIDRECTS = 0x0400;

// Records

struct MSG {
  // Null for a message posted to the thread and not to a window; dispatching such a message
  // reaches no window procedure.
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  // For key messages bit 29 says that Alt was held, which the accelerator matching reads.
  LPARAM lParam = 0;
  // A millisecond count that wraps after about 49.7 days, so compare two times by unsigned
  // subtraction and not with <.
  DWORD time = 0;
  POINT pt;
};
using LPMSG = MSG*;

struct WNDCLASS {
  UINT style = 0;
  WNDPROC lpfnWndProc = nullptr;
  int cbClsExtra = 0;
  // A dialog class needs at least DLGWINDOWEXTRA here, or the DWL_ slots have no room.
  int cbWndExtra = 0;
  HINSTANCE hInstance = nullptr;
  HICON hIcon = nullptr;
  HCURSOR hCursor = nullptr;
  HBRUSH hbrBackground = nullptr;  // a brush, or a COLOR_* index + 1
  LPCSTR lpszMenuName = nullptr;   // a resource name or MAKEINTRESOURCE(id)
  // The record holds only pointers to its names, so the texts must live at least until the class
  // has been registered.
  LPCSTR lpszClassName = nullptr;
};
using LPWNDCLASS = WNDCLASS*;

struct CREATESTRUCT {
  LPVOID lpCreateParams = nullptr;
  HINSTANCE hInstance = nullptr;
  // For a child window this carries the control's id in place of a menu handle.
  HMENU hMenu = nullptr;
  HWND hwndParent = nullptr;
  // Sizes come before positions and y before x, the reverse of the usual x, y, width, height. Fill
  // the fields by name, because a positional list in the usual order compiles and swaps them.
  int cy = 0;
  int cx = 0;
  int y = 0;
  int x = 0;
  // Signed, unlike the DWORD style constants, so test it by bits and not by size: a style with
  // WS_POPUP has the top bit set.
  LONG style = 0;
  LPCSTR lpszName = nullptr;
  LPCSTR lpszClass = nullptr;
  DWORD dwExStyle = 0;
};
using LPCREATESTRUCT = CREATESTRUCT*;

// Filled by BeginPaint; the same record goes back to EndPaint, so keep it unchanged between the
// two.
struct PAINTSTRUCT {
  HDC hdc = nullptr;
  BOOL fErase = FALSE;  // TRUE when the background still has to be erased
  RECT rcPaint;
  BOOL fRestore = FALSE;
  BOOL fIncUpdate = FALSE;
  BYTE rgbReserved[32] = {};
};
using LPPAINTSTRUCT = PAINTSTRUCT*;

// WM_COPYDATA: lParam points at this record; wParam is the sending window.
struct COPYDATASTRUCT {
  UINT_PTR dwData = 0;
  // Counts bytes, not characters, so a text sent with its closing zero must include it. The
  // receiver may use the data only while it handles the message and must copy what it keeps.
  DWORD cbData = 0;
  LPVOID lpData = nullptr;
};
using PCOPYDATASTRUCT = COPYDATASTRUCT*;

// WM_GETMINMAXINFO passes this already filled with defaults, so a window changes only the limits
// it cares about. The max size applies when maximised, the track sizes while the user drags the
// border.
struct MINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
};
using LPMINMAXINFO = MINMAXINFO*;

// The SWP_ bits in `flags` decide which fields count: with SWP_NOMOVE the values of x and y mean
// nothing, and with SWP_NOSIZE the same goes for cx and cy.
struct WINDOWPOS {
  HWND hwnd = nullptr;
  HWND hwndInsertAfter = nullptr;
  int x = 0;
  int y = 0;
  int cx = 0;
  int cy = 0;
  UINT flags = 0;
};
using LPWINDOWPOS = WINDOWPOS*;

// WM_NCCALCSIZE with wParam TRUE: rgrc[0] holds the proposed window rectangle and is turned
// into the client rectangle (both in the parent's co-ordinates).
struct NCCALCSIZE_PARAMS {
  RECT rgrc[3];
  WINDOWPOS* lppos = nullptr;
};
using LPNCCALCSIZE_PARAMS = NCCALCSIZE_PARAMS*;

// GetWindowPlacement / SetWindowPlacement
struct WINDOWPLACEMENT {
  // Preset to the size of the record, so a default-made one is ready to pass; clearing the record
  // with zeros would lose this.
  UINT length = sizeof(WINDOWPLACEMENT);
  UINT flags = 0;
  // Takes an SW_ code.
  UINT showCmd = 0;
  POINT ptMinPosition;
  POINT ptMaxPosition;
  // The rectangle of the restored state, which also holds while the window is minimised or
  // maximised, so this is the one to save for the next start.
  RECT rcNormalPosition;
};
