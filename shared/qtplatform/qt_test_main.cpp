// The main of window tests: one QApplication on the offscreen platform, also
// while the test runner lists the tests.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "platform/test_support.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  testing_support::PrivateRuntimeFolder runtime;
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
