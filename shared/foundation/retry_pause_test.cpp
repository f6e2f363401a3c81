/*
 * Tests PacedNames with a clock held in a local variable that each test moves by hand, so pauses
 * pass without waiting.
 */
#include "retry_pause.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(PacedNames, ANameIsDueOncePerPauseAndAtOnceAfterItWentThrough) {
  PacedNames::Clock::time_point now{};
  PacedNames paced([&] { return now; });
  EXPECT_TRUE(paced.Due("a"));
  EXPECT_TRUE(paced.Waiting("a"));
  EXPECT_FALSE(paced.Due("a"));
  EXPECT_TRUE(paced.Due("b")) << "each name has its own pause";
  // One millisecond short of the pause, "a" still waits; at exactly the pause, now minus last is
  // no longer below the pause.
  now += RetryPause() - 1ms;
  EXPECT_FALSE(paced.Due("a"));
  now += 1ms;
  EXPECT_FALSE(paced.Waiting("a"));
  EXPECT_TRUE(paced.Due("a"));
  EXPECT_FALSE(paced.Due("a")) << "the pause starts again at the try";
  paced.Forget("a");
  EXPECT_FALSE(paced.Waiting("a"));
  EXPECT_TRUE(paced.Due("a"));
}

TEST(PacedNames, NamesNotMetForManyPausesAreDropped) {
  PacedNames::Clock::time_point now{};
  PacedNames paced([&] { return now; });
  for (int i = 0; i < 100; ++i) paced.Due("file" + std::to_string(i));
  // Eleven pauses pass the ten-pause keep, so the sweep inside Due("new") drops all hundred files
  // and only "new" remains.
  now += RetryPause() * 11;
  paced.Due("new");
  EXPECT_EQ(paced.size(), 1u);
}

// Met is new only once: a name met at every pause stays known however long,
// one not met for many pauses is new again.
TEST(PacedNames, ANameIsMetForTheFirstTimeOnceUntilItIsDropped) {
  PacedNames::Clock::time_point now{};
  PacedNames met([&] { return now; });
  EXPECT_TRUE(met.Meet("a"));
  EXPECT_FALSE(met.Meet("a")) << "met again at once";
  // Each Meet refreshes the time, so twenty pauses of meeting never reach the ten-pause keep.
  for (int pause = 0; pause < 20; ++pause) {
    now += RetryPause();
    EXPECT_FALSE(met.Meet("a")) << "met at every pause, pause " << pause;
  }
  // After eleven idle pauses, the sweep at the start of Meet drops "a" before try_emplace runs, so
  // "a" reads as new.
  now += RetryPause() * 11;
  EXPECT_TRUE(met.Meet("a"));
}

// Holds only while the environment variable is unset, since the pause is read from it once.
TEST(RetryPause, IsAboutAMinuteUnlessSetForTests) {
  // The tests run without ORVANTA_RETRY_SECONDS.
  EXPECT_EQ(RetryPause(), 60s);
}

}  // namespace
