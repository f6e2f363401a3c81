// Loads a picture file and draws it into a picture box (a framed label), at
// its own size or scaled. Sizes are in pixels. Nothing in the system creates
// one; it is kept with its members.
#pragma once

#include <QLabel>
#include <QPixmap>
#include <QWidget>
#include <string>

class clsPicture {
 public:
  // Loads the file (a file that is not a picture loads nothing; a missing one
  // gives "File doesnt exist") and makes box, when given, the output box.
  void init(const std::string& fileName, QLabel* box);
  // The loaded picture at its own size; the argument is not used.
  void displayInPicControl(QLabel* box);
  void BlankOutput();
  void resizeAbsolute(int width, int height);
  // Scales by the ratios of the container's inner size to the picture's, as
  // factors: a 200x100 picture in 400x400 becomes 800x400.
  void resizeToFitContainer(QWidget* container);
  void resizeByPercent(float percent);

  void ActualFilename(const std::string& name) { actualFilename_ = name; }
  const std::string& ActualFilename() const { return actualFilename_; }
  void TempFile(const std::string& name) { tempFile_ = name; }
  const std::string& TempFile() const { return tempFile_; }
  void PicControl(QLabel* box) { picControl_ = box; }
  QLabel* PicControl() const { return picControl_; }
  void pic(const QPixmap& picture) { pic_ = picture; }
  const QPixmap& pic() const { return pic_; }

  float newWidth() const { return newWidth_; }
  float newHeight() const { return newHeight_; }

 private:
  // Paints the picture at the box's top left corner at the new size and fits
  // the box around it.
  void paintAtNewSize();

  QPixmap pic_;
  QLabel* picControl_ = nullptr;
  std::string tempFile_;
  std::string actualFilename_;
  float loadedWidth_ = 0;
  float loadedHeight_ = 0;
  float newWidth_ = 0;
  float newHeight_ = 0;
};
