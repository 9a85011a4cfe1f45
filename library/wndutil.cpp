// Window-level services: random pure colours, ...
#include "library/wndutil.h"

#include <random>

#include "platform/user.h"

namespace {

// Our own generator: the C library's rand() range differs between systems.
std::minstd_rand g_random;
bool g_seeded = false;

constexpr COLORREF kPureColours[8] = {
    RGB(0, 0, 0),     RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(0, 0, 255),
    RGB(255, 255, 255), RGB(0, 255, 255), RGB(255, 0, 255), RGB(255, 255, 0),
};

}  // namespace

void ClrSeedRandom(unsigned seed) {
  g_random.seed(seed ? seed : 1);
  g_seeded = true;
}

COLORREF ClrRandomPure() {
  if (!g_seeded) ClrSeedRandom(GetTickCount());
  return kPureColours[std::uniform_int_distribution<int>(0, 7)(g_random)];
}
