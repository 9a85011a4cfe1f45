// Help topics, the tutorial, the web links, the About and System information boxes.
#pragma once

#include "platform/types.h"

// Topics of the common dialogs that some commands open.
constexpr int kHelpTopicProfileSet = 9901;
constexpr int kHelpTopicObjectCompiler = 9902;
constexpr int kHelpTopicLineCompiler = 9903;
constexpr int kHelpTopicCrossPolygons = 9905;
constexpr int kHelpTopicGridValues = 9906;

void HelpShowCommonDialogTopic(HWND window, int topic);
void HelpQuitIfUsed(HWND window);
// Help was shown in this run (a pick's help topic too): the help window is closed at the end.
void HelpNoteUsed();
BOOL HelpWasUsed();
BOOL HelpTutorialAvailable();
