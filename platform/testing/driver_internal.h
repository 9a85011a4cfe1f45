// The parts of the test driver that TestInstallDriver puts in place.
#pragma once

namespace kp {

void TestInstallAnswers();        // message boxes and popup menus, and the per-test listener
void TestInstallDialogs();        // modal dialogs
void TestInstallCommonDialogs();  // file and colour dialogs
void TestInstallPrint();          // print dialogs

}  // namespace kp
