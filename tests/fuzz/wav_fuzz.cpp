// WAV files as the sound module checks them before anything plays: each is either refused or
// recorded as played, and nothing else happens.
#include <string>
#include <vector>

#include "platform/sound.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzNewInput();
  static std::vector<std::string> played;
  played.clear();
  PlatformRecordSounds(&played);
  std::string path = FuzzWrite("sound.wav", {reinterpret_cast<const char*>(data), size});
  BOOL ok = sndPlaySound(path.c_str(), SND_ASYNC | SND_NODEFAULT);
  FuzzCheck((ok != FALSE) == (played.size() == 1), "a good sound is recorded, a bad one is not");
  return 0;
}
