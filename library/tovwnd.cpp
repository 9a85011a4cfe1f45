// Window, dialog and subclass objects.
#include "library/tovwnd.h"

#include <cstdint>

#include "library/shell.h"
#include "platform/user.h"

namespace {

// Ties objects to windows so that messages reach the object's virtual handler. A window object is
// kept in the window's extra bytes, a dialog object in DWL_USER and a subclass object in two
// window properties; the three static procedures look it up there and forward. Windows and dialogs
// are bound during WM_CREATE or WM_INITDIALOG from the pointer passed at creation. Subclass
// objects on one window form a chain through previous, newest first, and the oldest keeps the
// former window procedure.
constexpr const char* kPropLo = "ctovSUBCLASS-lo";
constexpr const char* kPropHi = "ctovSUBCLASS-hi";

CTovWindow* BoundWindowObject(HWND hwnd) {
  return reinterpret_cast<CTovWindow*>(GetWindowLongPtr(hwnd, 0));
}

HINSTANCE DialogInstance(HWND parent) {
  // The dialog template is looked up in the parent's module, or in the application's when there is
  // no parent.
  return parent ? reinterpret_cast<HINSTANCE>(GetWindowLongPtr(parent, GWL_HINSTANCE))
                : GetAppInstance();
}

}  // namespace

WndClassInfo* WndClassInfoNew(WndClassInfo* info) {
  // A null argument allocates a new record, which the caller then owns; a given one is overwritten
  // with the defaults.
  if (!info) info = new WndClassInfo;
  *info = WndClassInfo{};
  info->style = CS_HREDRAW | CS_VREDRAW;
  // A system colour serves as a class brush when given as its index plus one, because 0 means no
  // brush.
  info->background = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  info->cursor = LoadCursor(nullptr, IDC_ARROW);
  return info;
}

WndCreateInfo* WndCreateInfoNew(WndCreateInfo* info) {
  if (!info) info = new WndCreateInfo;
  *info = WndCreateInfo{};
  info->x = info->y = info->width = info->height = CW_USEDEFAULT;
  return info;
}

CTovWindow::~CTovWindow() {
  if (hwnd) {
    HWND window = hwnd;
    // Unbinding comes first because the derived part of the object is already gone here, so the
    // messages sent by DestroyWindow must not reach the pure virtual handler. It also clears hwnd,
    // hence the copy.
    CTovWindowUnbind(this);
    DestroyWindow(window);
  }
}

BOOL WndRegisterClass(const WndClassInfo* info, HINSTANCE instance) {
  if (!info->className) return FALSE;
  WNDCLASS wc{};
  wc.style = info->style;
  wc.lpfnWndProc = __CTOVWINDOW_STATIC_WNDPROC;
  wc.cbClsExtra = 0;
  // Room for the object pointer at offset 0, which CTovWindowBind writes and BoundWindowObject
  // reads.
  wc.cbWndExtra = sizeof(LONG_PTR);
  wc.hInstance = instance;
  wc.hIcon = info->icon;
  wc.hCursor = info->cursor;
  wc.hbrBackground = info->background;
  wc.lpszMenuName = info->menuName;
  wc.lpszClassName = info->className;
  RegisterClass(&wc);  // a class that exists already is no error
  return TRUE;
}

BOOL CTovWindowCreate(CTovWindow* object, HINSTANCE instance, const WndClassInfo* classInfo,
                      const WndCreateInfo* createInfo) {
  object->hwnd = nullptr;
  if (!WndRegisterClass(classInfo, instance)) return FALSE;
  HWND hwnd =
      CreateWindow(classInfo->className, createInfo->title, createInfo->style, createInfo->x,
                   createInfo->y, createInfo->width, createInfo->height, createInfo->parent,
                   reinterpret_cast<HMENU>(std::uintptr_t(createInfo->menuOrId)), instance, object);
  // The handle is normally set already by the bind in WM_CREATE; this also stores null when the
  // creation failed.
  object->hwnd = hwnd;
  return hwnd != nullptr;
}

HWND CTovWindowGetHwnd(const CTovWindow* object) { return object->hwnd; }

void CTovWindowBind(CTovWindow* object, HWND hwnd) {
  object->hwnd = hwnd;
  SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(object));
}

void CTovWindowUnbind(CTovWindow* object) {
  if (!object->hwnd) return;
  SetWindowLongPtr(object->hwnd, 0, 0);
  object->hwnd = nullptr;
}

void CTovWindowDelete(CTovWindow* object, int flags) {
  if (!object) return;
  if (object->hwnd) {
    HWND window = object->hwnd;
    CTovWindowUnbind(object);
    DestroyWindow(window);
  }
  if (flags & 1) delete object;
}

LRESULT __CTOVWINDOW_STATIC_WNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (CTovWindow* object = BoundWindowObject(hwnd)) {
    LRESULT result = object->handler(msg, wParam, lParam);
    // Unbound after the handler has seen WM_DESTROY, so the later WM_NCDESTROY takes the default
    // path. The object is touched here after its handler returns, so the handler must not delete
    // it during WM_DESTROY.
    if (msg == WM_DESTROY) CTovWindowUnbind(object);
    return result;
  }
  // The extra bytes are zero until now, so earlier messages such as WM_NCCREATE go to
  // DefWindowProc.
  if (msg == WM_CREATE) {
    auto* create = reinterpret_cast<const CREATESTRUCT*>(lParam);
    auto* object = static_cast<CTovWindow*>(create ? create->lpCreateParams : nullptr);
    if (object) {
      CTovWindowBind(object, hwnd);
      return object->handler(msg, wParam, lParam);
    }
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

CTovDialog::~CTovDialog() { CTovDialogClose(this, 0); }

INT_PTR CTovDialogRunModal(CTovDialog* object, HWND parent, LPCSTR templateName) {
  // Set before the call, which does not return until the dialog ends: CTovDialogClose, called from
  // the handler meanwhile, picks EndDialog by this flag.
  object->modal = TRUE;
  return DialogBoxParam(DialogInstance(parent), templateName, parent, __CTOVDIALOG_STATIC_DLGPROC,
                        reinterpret_cast<LPARAM>(object));
}

INT_PTR CTovDialogRunModalId(CTovDialog* object, HWND parent, int templateId) {
  return CTovDialogRunModal(object, parent, MAKEINTRESOURCE(templateId));
}

BOOL CTovDialogCreateModeless(CTovDialog* object, HWND parent, LPCSTR templateName) {
  object->modal = FALSE;
  object->hwnd = CreateDialogParam(DialogInstance(parent), templateName, parent,
                                   __CTOVDIALOG_STATIC_DLGPROC, reinterpret_cast<LPARAM>(object));
  return object->hwnd != nullptr;
}

BOOL CTovDialogCreateModelessId(CTovDialog* object, HWND parent, int templateId) {
  return CTovDialogCreateModeless(object, parent, MAKEINTRESOURCE(templateId));
}

void CTovDialogClose(CTovDialog* object, INT_PTR result) {
  if (!object->hwnd) return;
  if (object->modal) {
    // EndDialog merely marks the dialog for closing, so hwnd stays valid until the dialog
    // procedure clears it at WM_NCDESTROY.
    EndDialog(object->hwnd, result);
  } else {
    HWND dialog = object->hwnd;
    // Cleared before the window is destroyed, so that a nested close from the handler returns at
    // once.
    object->hwnd = nullptr;
    DestroyWindow(dialog);
  }
}

void CTovDialogDelete(CTovDialog* object, int flags) {
  if (!object) return;
  CTovDialogClose(object, 0);
  if (flags & 1) delete object;
}

void CTovDialogSetMsgResult(CTovDialog* object, LRESULT value) {
  // A dialog procedure returns just whether it handled the message; the real result of most
  // messages travels in DWL_MSGRESULT.
  if (object->hwnd) SetWindowLongPtr(object->hwnd, DWL_MSGRESULT, value);
}

HWND CTovDialogGetHwnd(const CTovDialog* object) { return object->hwnd; }

INT_PTR __CTOVDIALOG_STATIC_DLGPROC(HWND hdlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    auto* object = reinterpret_cast<CTovDialog*>(lParam);
    SetWindowLongPtr(hdlg, DWL_USER, lParam);
    if (!object) return FALSE;
    object->hwnd = hdlg;
    return object->handler(msg, wParam, lParam);
  }
  auto* object = reinterpret_cast<CTovDialog*>(GetWindowLongPtr(hdlg, DWL_USER));
  // Messages that arrive before WM_INITDIALOG, such as WM_SETFONT, find no object and count as not
  // handled.
  if (!object) return FALSE;
  BOOL handled = object->handler(msg, wParam, lParam);
  // The dialog is gone: the object must not keep its handle.
  if (msg == WM_NCDESTROY && object->hwnd == hdlg) object->hwnd = nullptr;
  return handled;
}

CTovSubclass::~CTovSubclass() { CTovSubclassDetach(this); }

// The object's address is split over two properties, the low and the high half.
BOOL CTovSubclassSetProps(HWND hwnd, CTovSubclass* object) {
  auto bits = reinterpret_cast<std::uintptr_t>(object);
  auto lo = reinterpret_cast<HANDLE>(bits & 0xFFFFFFFFu);
  // Widening to 64 bits keeps the shift by 32 defined for 32-bit pointers too. The address
  // 0x123456789 splits into low 0x23456789 and high 1.
  auto hi = reinterpret_cast<HANDLE>(std::uint64_t(bits) >> 32);
  if (!SetProp(hwnd, kPropLo, lo)) return FALSE;
  return SetProp(hwnd, kPropHi, hi);
}

CTovSubclass* CTovSubclassGetProps(HWND hwnd) {
  auto lo = reinterpret_cast<std::uintptr_t>(GetProp(hwnd, kPropLo));
  auto hi = reinterpret_cast<std::uintptr_t>(GetProp(hwnd, kPropHi));
  // GetProp gives null for a missing property, so a window without an object yields a null
  // pointer.
  return reinterpret_cast<CTovSubclass*>(std::uintptr_t(std::uint64_t(hi) << 32 | lo));
}

BOOL CTovSubclassAttach(CTovSubclass* object, HWND hwnd) {
  object->hwnd = hwnd;
  // Read before the properties are overwritten below, or the link to the older object would be
  // lost.
  object->previous = CTovSubclassGetProps(hwnd);
  object->formerProc = nullptr;
  // The first object alone swaps the window procedure; later ones just take over the properties.
  if (!object->previous) {
    object->formerProc = reinterpret_cast<WNDPROC>(SetWindowLongPtr(
        hwnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(__CTOVSUBCLASS_STATIC_WNDPROC)));
  }
  return CTovSubclassSetProps(hwnd, object);
}

void CTovSubclassDetach(CTovSubclass* object) {
  if (!object->hwnd) return;
  // Detach in the reverse order of attaching: the properties go back to previous whether or not
  // this object is the newest one.
  if (object->previous) {
    CTovSubclassSetProps(object->hwnd, object->previous);
  } else {
    RemoveProp(object->hwnd, kPropLo);
    RemoveProp(object->hwnd, kPropHi);
    SetWindowLongPtr(object->hwnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(object->formerProc));
  }
  object->hwnd = nullptr;
  object->previous = nullptr;
  object->formerProc = nullptr;
}

void CTovSubclassDelete(CTovSubclass* object, int flags) {
  if (!object) return;
  CTovSubclassDetach(object);
  if (flags & 1) delete object;
}

LRESULT CTovSubclassCallPrevious(CTovSubclass* object, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (object->previous) return object->previous->handler(msg, wParam, lParam);
  // Reached by the oldest object of the chain, the one that holds the former procedure.
  return CallWindowProc(object->formerProc, object->hwnd, msg, wParam, lParam);
}

LRESULT __CTOVSUBCLASS_STATIC_WNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  CTovSubclass* object = CTovSubclassGetProps(hwnd);
  if (!object) return DefWindowProc(hwnd, msg, wParam, lParam);
  return object->handler(msg, wParam, lParam);
}
