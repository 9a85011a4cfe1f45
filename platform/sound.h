// Sounds: WAV files played through the desktop's sound server, checked before they play.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

constexpr UINT SND_SYNC = 0x0000;
constexpr UINT SND_ASYNC = 0x0001;
constexpr UINT SND_NODEFAULT = 0x0002;
constexpr UINT SND_FILENAME = 0x00020000;

// Plays a WAV file; a new sound stops the one playing, and a null name stops it. FALSE for a
// missing, damaged or non-WAV file, which plays nothing (there is no default sound). Without a
// sound server a good file answers TRUE and stays silent. SND_SYNC waits for the end, but
// never longer than the sound's length and a little more.
BOOL sndPlaySound(LPCSTR file, UINT flags);

// Test hook: while set, the names of the files that would play are recorded here and nothing
// plays; a bad file is still refused and not recorded.
void PlatformRecordSounds(std::vector<std::string>* sink);
