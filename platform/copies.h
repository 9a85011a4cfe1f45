// Running copies of the program see each other's top-level windows and send them messages
// over local sockets. The window manager forwards calls on remote handles to these functions.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

// Starts listening for the other copies (once; later calls do nothing). The socket lives in
// $KESTROV_COPIES_DIR, else $XDG_RUNTIME_DIR/kestrov, else /tmp/kestrov-<uid>. FALSE when the
// folder is not safely ours or the socket cannot be made; the copy then works alone.
BOOL CopiesStart();
// Closes the socket and every connection; remote windows disappear.
void CopiesStop();
// The folder of the sockets in use (empty before CopiesStart).
std::string CopiesDirectory();

// Time a sent message or a request waits for its answer, in milliseconds (default 3000).
void CopiesSetTimeout(DWORD ms);
DWORD CopiesGetTimeout();

// Remote handles come from a range local windows never reach; each (process, window) pair
// keeps its handle for the life of the program.
BOOL CopiesIsRemote(HWND hwnd);
// The instance reported for a remote window: one per process, never a local one.
HINSTANCE CopiesInstanceOfProcess(int pid);
int CopiesProcessOf(HWND hwnd);

// Enumeration. CopiesFirstWindow asks every copy for its top-level windows unless the last
// snapshot is only a moment old, and gives the first remote window (null when there is none).
// While this copy lists its windows for another copy the remote ones are left out.
HWND CopiesFirstWindow();
HWND CopiesGetWindow(HWND remote, UINT cmd);  // GW_HWNDFIRST/LAST/NEXT/PREV among the remote ones
std::vector<HWND> CopiesWindows();            // the current snapshot, after a refresh
void CopiesForgetSnapshot();                  // the next enumeration asks again

// Queries on a remote window, answered from the snapshot.
BOOL CopiesIsWindow(HWND hwnd);
int CopiesGetClassName(HWND hwnd, LPSTR buffer, int size);
int CopiesGetWindowText(HWND hwnd, LPSTR buffer, int size);
int CopiesGetWindowTextLength(HWND hwnd);
BOOL CopiesGetWindowRect(HWND hwnd, LPRECT rect);
BOOL CopiesIsWindowVisible(HWND hwnd);
BOOL CopiesIsIconic(HWND hwnd);
BOOL CopiesIsZoomed(HWND hwnd);
LONG_PTR CopiesGetWindowLongPtr(HWND hwnd, int index);  // GWL_HINSTANCE and GWL_STYLE

// Changes carried out by the owning copy; the snapshot takes the window's new state.
BOOL CopiesSetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL CopiesMoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL CopiesShowWindow(HWND hwnd, int cmd);
BOOL CopiesBringWindowToTop(HWND hwnd);

// WM_COPYDATA (the record and its bytes travel), WM_CLOSE and WM_COMMAND from a menu or an
// accelerator (lParam 0). Other messages would carry pointers of this process: 0 / FALSE.
// SendMessage waits at most the time-out, answering the other copies' requests meanwhile,
// and gives 0 when the answer does not come. A copy that let a request time out gets no
// further requests (they give 0 at once) until its late answer arrives; its windows stay listed.
LRESULT CopiesSendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL CopiesPostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
