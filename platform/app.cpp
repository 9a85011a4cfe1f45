/*
 * Creates the one QApplication on the heap; g_app doubles as the flag that it exists.
 */
#include "platform/app.h"

#include <QApplication>
#include <clocale>

namespace {
QApplication* g_app = nullptr;
}

void PlatformInit(int& argc, char** argv) {
  if (g_app) return;
  g_app = new QApplication(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
}

bool PlatformIsInitialised() { return g_app != nullptr; }
