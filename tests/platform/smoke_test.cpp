/*
 * Checks that packed words and colours unpack to their parts, negative coordinates included, with
 * the platform initialised.
 */
#include <gtest/gtest.h>

#include "platform/app.h"
#include "platform/types.h"

TEST(PlatformTypes, PackingHelpersRoundTrip) {
  EXPECT_EQ(LOWORD(MAKEWPARAM(101, 3)), 101);
  EXPECT_EQ(HIWORD(MAKEWPARAM(101, 3)), 3);
  EXPECT_EQ(GET_X_LPARAM(MAKELPARAM(WORD(-5), 7)), -5);
  EXPECT_EQ(GetBValue(RGB(1, 2, 3)), 3);
  EXPECT_TRUE(PlatformIsInitialised());
}
