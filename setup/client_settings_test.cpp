#include "client_settings.h"

#include <gtest/gtest.h>

#include "platform/screen.h"

namespace {

// The client's main window takes half the screen's height and four fifths of
// its width and height, in twips of 15 to the pixel.
TEST(ClientSettings, TheMainWindowSizeFollowsTheScreen) {
  struct Case {
    int width, height;
    const char *SizeVert, *Width, *Height;
  } cases[] = {
      {1024, 768, " 5760", " 12288", " 9216"},
      {1366, 768, " 5760", " 16392", " 9216"},
      {1280, 1024, " 7680", " 15360", " 12288"},
      {801, 601, " 4507.5", " 9612", " 7212"},
  };
  cUser user;
  user.DisplayName = "Alice";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    platform::SetScreenSizeHook([&c] { return platform::ScreenSize{c.width, c.height}; });
    platform::ProfileText file;
    writeDefaultClientSettings(file, user);
    std::string SizeVert, Width, Height;
    file.Read("ClientMain", "SizeVert", SizeVert);
    file.Read("ClientMain", "Width", Width);
    file.Read("ClientMain", "Height", Height);
    // Reading drops the blank that the file holds before each number.
    EXPECT_EQ(" " + SizeVert, c.SizeVert);
    EXPECT_EQ(" " + Width, c.Width);
    EXPECT_EQ(" " + Height, c.Height);
    EXPECT_NE(file.Text().find(std::string("SizeVert=") + c.SizeVert + "\r\n"), std::string::npos);
  }
  platform::SetScreenSizeHook(nullptr);
}

}  // namespace
