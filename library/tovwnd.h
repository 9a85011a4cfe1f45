// Objects bound to windows: a window made from a class of the library, a modal or modeless
// dialog, or a subclass of an existing window. Each forwards the messages of its window to
// the one virtual operation, handler.
#pragma once

#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/types.h"

// A window-class description; WndClassInfoNew fills the defaults.
struct WndClassInfo {
  LPCSTR className = nullptr;  // null: no class to register
  LPCSTR menuName = nullptr;
  UINT style = 0;
  HICON icon = nullptr;
  HBRUSH background = nullptr;
  HCURSOR cursor = nullptr;
};

// Creation parameters; WndCreateInfoNew fills the defaults.
struct WndCreateInfo {
  HWND parent = nullptr;
  int x = 0, y = 0, width = 0, height = 0;
  LPCSTR title = "";
  DWORD style = 0;
  UINT menuOrId = 0;
};

WndClassInfo* WndClassInfoNew(WndClassInfo* info);
WndCreateInfo* WndCreateInfoNew(WndCreateInfo* info);

class CTovWindow {
 public:
  CTovWindow() = default;
  CTovWindow(const CTovWindow&) = delete;
  CTovWindow& operator=(const CTovWindow&) = delete;
  // Deleting a bound object destroys its window without calling the handler for WM_DESTROY.
  virtual ~CTovWindow();
  virtual LRESULT handler(UINT msg, WPARAM wParam, LPARAM lParam) = 0;
  HWND hwnd = nullptr;
};

// Registers a class whose procedure forwards to the bound object; TRUE whenever a class name
// is given (registering an existing class again is no error).
BOOL WndRegisterClass(const WndClassInfo* info, HINSTANCE instance);
BOOL CTovWindowCreate(CTovWindow* object, HINSTANCE instance, const WndClassInfo* classInfo,
                      const WndCreateInfo* createInfo);
HWND CTovWindowGetHwnd(const CTovWindow* object);
void CTovWindowBind(CTovWindow* object, HWND hwnd);
void CTovWindowUnbind(CTovWindow* object);
// Unbinds and destroys the window; bit 0 of flags deletes the object.
void CTovWindowDelete(CTovWindow* object, int flags);
LRESULT __CTOVWINDOW_STATIC_WNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

class CTovDialog {
 public:
  CTovDialog() = default;
  CTovDialog(const CTovDialog&) = delete;
  CTovDialog& operator=(const CTovDialog&) = delete;
  virtual ~CTovDialog();
  // TRUE when the message was handled.
  virtual BOOL handler(UINT msg, WPARAM wParam, LPARAM lParam) = 0;
  BOOL modal = FALSE;
  HWND hwnd = nullptr;
};

INT_PTR CTovDialogRunModal(CTovDialog* object, HWND parent, LPCSTR templateName);
INT_PTR CTovDialogRunModalId(CTovDialog* object, HWND parent, int templateId);
BOOL CTovDialogCreateModeless(CTovDialog* object, HWND parent, LPCSTR templateName);
BOOL CTovDialogCreateModelessId(CTovDialog* object, HWND parent, int templateId);
void CTovDialogClose(CTovDialog* object, INT_PTR result);
void CTovDialogDelete(CTovDialog* object, int flags);
void CTovDialogSetMsgResult(CTovDialog* object, LRESULT value);
HWND CTovDialogGetHwnd(const CTovDialog* object);
INT_PTR __CTOVDIALOG_STATIC_DLGPROC(HWND hdlg, UINT msg, WPARAM wParam, LPARAM lParam);

class CTovSubclass {
 public:
  CTovSubclass() = default;
  CTovSubclass(const CTovSubclass&) = delete;
  CTovSubclass& operator=(const CTovSubclass&) = delete;
  virtual ~CTovSubclass();
  virtual LRESULT handler(UINT msg, WPARAM wParam, LPARAM lParam) = 0;
  WNDPROC formerProc = nullptr;      // only in the first object of a window
  CTovSubclass* previous = nullptr;  // the object attached before this one
  HWND hwnd = nullptr;
};

BOOL CTovSubclassAttach(CTovSubclass* object, HWND hwnd);
void CTovSubclassDetach(CTovSubclass* object);
void CTovSubclassDelete(CTovSubclass* object, int flags);
// The default handling: the previous object's handler, or the former window procedure.
LRESULT CTovSubclassCallPrevious(CTovSubclass* object, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL CTovSubclassSetProps(HWND hwnd, CTovSubclass* object);
CTovSubclass* CTovSubclassGetProps(HWND hwnd);
LRESULT __CTOVSUBCLASS_STATIC_WNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
