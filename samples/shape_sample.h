// The shape sample's files that are not shapes or plain tables: the memo file beside a table,
// the picture and the sound that the units' pick actions show and play.
#pragma once

#include <string>
#include <vector>

namespace shapesample {

// Writes the dBase III memo file (".dbt") holding texts, one memo each (an empty text gets
// none); blocks[i] is the memo's first block, 0 for none.
bool WriteMemos(const std::string& dbtPath, const std::vector<std::string>& texts,
                std::vector<long>* blocks);
// Marks a table written by the program's writer as one with memos (version byte 0x83).
bool MarkMemoTable(const std::string& dbfPath);

// A small 24-bit BMP: an esker in cross-section, a ridge of gravel under a sky.
bool WriteRidgePicture(const std::string& path, int width, int height);
// A mono 16-bit PCM WAV of a tone that fades in and out.
bool WriteTone(const std::string& path, int milliseconds, int hertz);

}  // namespace shapesample
