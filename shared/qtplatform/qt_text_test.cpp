/*
 * Checks the UTF-8 decoding, the Latin-1 fallback for an invalid byte, and encoding back to UTF-8.
 */
#include "qtplatform/qt_text.h"

#include <gtest/gtest.h>

namespace {

TEST(QtText, BytesBecomeUtf8WhenValidElseLatin1) {
  EXPECT_EQ(toQString("Caf\xc3\xa9"), QString::fromUtf8("Caf\xc3\xa9"));
  EXPECT_EQ(toQString("Caf\xe9"), QString(QChar(0xe9)).prepend("Caf"));
  EXPECT_EQ(fromQString(QString::fromUtf8("Caf\xc3\xa9")), "Caf\xc3\xa9");
}

}  // namespace
