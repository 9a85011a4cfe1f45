// MulDiv: a * b / c through a 64-bit product, rounded half away from zero.
#include <cstdlib>

#include "platform/user.h"

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  long long n = (long long)a * b;
  long long q = n / c, r = n % c;
  // Round half away from zero.
  if (2 * std::llabs(r) >= std::llabs((long long)c)) q += ((n < 0) != (c < 0)) ? -1 : 1;
  if (q > 0x7FFFFFFFLL || q < -0x7FFFFFFFLL - 1) return -1;
  return int(q);
}
