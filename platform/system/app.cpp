// Starting the platform: the Qt application object, the C numeric locale, the instance.
#include "platform/app.h"

#include <QApplication>
#include <QSessionManager>
#include <clocale>

#include "platform/controls.h"
#include "platform/menu/menu_internal.h"
#include "platform/window/window_internal.h"

using namespace kp;

namespace {
QApplication* g_app = nullptr;
}

void PlatformInit(int& argc, char** argv) {
  if (g_app) return;
  g_app = new QApplication(argc, argv);
  // Closing the last Qt window is not the end: the program ends with WM_QUIT.
  g_app->setQuitOnLastWindowClosed(false);
  std::setlocale(LC_NUMERIC, "C");
  WndInstallPlatformHooks();
  // Named here so that menus and the standard controls are always linked in and ready.
  MenuInstallHooks();
  ControlsRegisterClasses();
  QObject::connect(g_app, &QGuiApplication::commitDataRequest, [](QSessionManager& session) {
    if (!WndEndSession()) session.cancel();
  });
}

bool PlatformIsInitialised() { return g_app != nullptr; }

HINSTANCE PlatformGetInstance() { return reinterpret_cast<HINSTANCE>(std::uintptr_t(0x400000)); }
