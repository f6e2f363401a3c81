/*
 * Loads one image and shows it in a QLabel at its loaded size or resized. init loads the pixmap,
 * records its size and sets up the label, which every later method uses. A missing or unreadable
 * file keeps the previous picture. The resize methods set newWidth_ and newHeight_ and call
 * paintAtNewSize, which scales the pixmap to the rounded size and resizes the label so its border
 * stays outside the picture.
 */
#include "cls_picture.h"

#include <cmath>

#include "platform/dialogs.h"
#include "platform/files.h"
#include "qtplatform/qt_text.h"

void clsPicture::init(const std::string& fileName, QLabel* box) {
  // The label is set up even when the file is missing or fails to load.
  if (platform::FileExists(fileName)) {
    QPixmap loaded;
    if (loaded.load(toQString(platform::ResolveName(fileName)))) {
      pic_ = loaded;
      tempFile_ = fileName;
      // The loaded size is the base for resizeToFitContainer and resizeByPercent.
      loadedWidth_ = static_cast<float>(pic_.width());
      loadedHeight_ = static_cast<float>(pic_.height());
    }
  } else {
    platform::MsgBox("File doesnt exist");
  }
  if (!box) return;
  picControl_ = box;
  BlankOutput();
  box->setScaledContents(false);
  box->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  box->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  box->setLineWidth(2);
}

void clsPicture::displayInPicControl(QLabel* box) {
  if (!picControl_ || pic_.isNull()) return;
  picControl_->setPixmap(pic_);
  picControl_->repaint();
}

void clsPicture::BlankOutput() {
  if (picControl_) picControl_->clear();
}

void clsPicture::paintAtNewSize() {
  if (!picControl_) return;
  BlankOutput();
  const int width = static_cast<int>(std::lround(newWidth_));
  const int height = static_cast<int>(std::lround(newHeight_));
  // The label is already blank, so a size that rounds to 0 or below leaves it empty.
  if (pic_.isNull() || width <= 0 || height <= 0) return;
  picControl_->setPixmap(
      pic_.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  // The box keeps its place; its border stays around the new inner size.
  const int borderWidth = picControl_->width() - picControl_->contentsRect().width();
  const int borderHeight = picControl_->height() - picControl_->contentsRect().height();
  picControl_->resize(width + borderWidth, height + borderHeight);
}

void clsPicture::resizeAbsolute(int width, int height) {
  newWidth_ = static_cast<float>(width);
  newHeight_ = static_cast<float>(height);
  paintAtNewSize();
}

void clsPicture::resizeToFitContainer(QWidget* container) {
  BlankOutput();
  if (!container || pic_.isNull()) return;
  const QRect inner = container->contentsRect();
  const float heightRatio = static_cast<float>(inner.height()) / loadedHeight_;
  const float widthRatio = static_cast<float>(inner.width()) / loadedWidth_;
  // The larger ratio wins. For a 400x300 container and an 800x400 picture, 0.75 beats 0.5, giving
  // 600x300.
  if (heightRatio > widthRatio) {
    newHeight_ = static_cast<float>(inner.height());
    newWidth_ = heightRatio * loadedWidth_;
  } else {
    newWidth_ = static_cast<float>(inner.width());
    newHeight_ = widthRatio * loadedHeight_;
  }
  paintAtNewSize();
}

void clsPicture::resizeByPercent(float percent) {
  // For example, 50 on 800x400 gives 400x200. The result is rounded only when painting.
  newWidth_ = loadedWidth_ * percent / 100;
  newHeight_ = loadedHeight_ * percent / 100;
  paintAtNewSize();
}
