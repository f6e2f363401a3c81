// The picture loader with a PNG that the test draws, offscreen.
#include "cls_picture.h"

#include <gtest/gtest.h>

#include <QImage>

#include "platform/dialogs.h"
#include "platform/test_support.h"
#include "qtplatform/qt_text.h"

namespace {

// Each test gets a 200x100 PNG drawn into a temporary folder and a 50x50 box placed at (10, 20) in
// a window. Scripted dialogs record any message box instead of showing it.
class PictureTest : public ::testing::Test {
 protected:
  PictureTest() {
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(QColor(0, 128, 255));
    image.save(toQString(png), "PNG");
    box.setGeometry(10, 20, 50, 50);
  }

  // The box's inner size, where the picture is painted.
  QSize Inner() const { return box.contentsRect().size(); }
  // A null pixmap here means the box is blank.
  QSize Painted() const { return box.pixmap().size(); }

  // Members are built in declaration order: folder comes before png, which is made from it, and
  // dialogs comes before scope, which installs it for the whole test.
  testing_support::TempFolder folder;
  const std::string png = folder / "drawn.png";
  QWidget window;
  // Declared after window, so it is destroyed first and leaves its parent before the window could
  // try to delete it.
  QLabel box{&window};
  platform::ScriptedDialogs dialogs;
  platform::ScopedDialogs scope{dialogs};
};

TEST_F(PictureTest, LoadsThePictureAndPreparesTheBox) {
  // A pixmap is put in the box first, so the test can see init clear it.
  box.setPixmap(QPixmap(5, 5));
  clsPicture picture;
  picture.init(png, &box);
  EXPECT_EQ(picture.pic().size(), QSize(200, 100));
  EXPECT_EQ(picture.TempFile(), png);
  EXPECT_EQ(picture.PicControl(), &box);
  EXPECT_TRUE(box.pixmap().isNull()) << "the box starts blank";
  EXPECT_EQ(box.frameShape(), QFrame::Panel);
  EXPECT_FALSE(box.hasScaledContents());

  // displayInPicControl ignores its argument and draws into the box given to init, so nullptr
  // still paints.
  picture.displayInPicControl(nullptr);
  EXPECT_EQ(Painted(), QSize(200, 100));
  EXPECT_EQ(box.size(), QSize(50, 50)) << "the box does not size itself to its picture";
  picture.BlankOutput();
  EXPECT_TRUE(box.pixmap().isNull());
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(PictureTest, ResizesFitTheBoxAroundThePicture) {
  clsPicture picture;
  picture.init(png, &box);
  // The frame's thickness, as box size minus inner size; every resize must leave the box exactly
  // this much bigger than the picture.
  const QSize border = box.size() - Inner();

  // 50 percent of 200x100 gives 100x50.
  picture.resizeByPercent(50);
  EXPECT_EQ(Painted(), QSize(100, 50));
  EXPECT_EQ(Inner(), QSize(100, 50));
  EXPECT_EQ(box.size(), QSize(100, 50) + border);
  EXPECT_EQ(box.pos(), QPoint(10, 20)) << "the box keeps its place";

  // An absolute size ignores the picture's 2:1 shape.
  picture.resizeAbsolute(300, 40);
  EXPECT_EQ(Painted(), QSize(300, 40));
  EXPECT_EQ(Inner(), QSize(300, 40));

  // The ratios are factors, taken in this order: 400/100 for the height is
  // the greater, so the height fills and the width is 4 x 200.
  QFrame container;
  container.resize(400, 400);
  picture.resizeToFitContainer(&container);
  EXPECT_EQ(picture.newWidth(), 800.0f);
  EXPECT_EQ(picture.newHeight(), 400.0f);
  EXPECT_EQ(Painted(), QSize(800, 400));

  container.resize(300, 600);  // 600/100 against 300/200: the height again
  picture.resizeToFitContainer(&container);
  EXPECT_EQ(Painted(), QSize(1200, 600));
  container.resize(800, 100);  // 100/100 against 800/200: now the width
  picture.resizeToFitContainer(&container);
  EXPECT_EQ(Painted(), QSize(800, 400));
}

TEST_F(PictureTest, WithoutAPictureTheBoxStaysEmpty) {
  // A file named .png that holds text: init loads nothing, leaves TempFile empty and shows no
  // message.
  testing_support::WriteFile(folder / "notes.png", "not a picture");
  clsPicture notAPicture;
  notAPicture.init(folder / "notes.png", &box);
  EXPECT_TRUE(notAPicture.pic().isNull());
  EXPECT_EQ(notAPicture.TempFile(), "");
  EXPECT_TRUE(dialogs.messages.empty());

  clsPicture missing;
  missing.init(folder / "missing.png", &box);
  // A missing file gives exactly one message, with only an OK button.
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, "File doesnt exist");
  EXPECT_EQ(dialogs.messages[0].buttons, platform::Buttons::OK);

  QFrame container;
  container.resize(400, 400);
  // Displaying and every kind of resize leave the box blank when nothing was loaded.
  for (clsPicture* picture : {&notAPicture, &missing}) {
    picture->displayInPicControl(&box);
    picture->resizeByPercent(50);
    picture->resizeAbsolute(30, 30);
    picture->resizeToFitContainer(&container);
    EXPECT_TRUE(box.pixmap().isNull());
  }
  clsPicture noBox;
  // Without a box, resizing has nowhere to draw and must still return normally.
  noBox.init(png, nullptr);
  noBox.resizeByPercent(50);  // nothing to draw into
  EXPECT_EQ(noBox.PicControl(), nullptr);
}

}  // namespace
