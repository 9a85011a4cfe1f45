// Inside the message boxes: the Qt box a MessageBox call shows, made but not yet run.
#pragma once

#include <QMessageBox>
#include <memory>

#include "platform/types.h"

namespace kp {

// The box with its buttons (each knows its answer), sized for its caption.
std::unique_ptr<QMessageBox> MessageBoxMakeQt(HWND owner, LPCSTR text, LPCSTR caption, UINT style);

}  // namespace kp
