/*
 * Builds an about window's layout: the image beside the version, with the version taking the spare
 * width, then the word-wrapped text and the note under them, then a row of the left buttons, a
 * stretch, and the closing button at the right end.
 */
#include "about_layout.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

void layOutAboutWindow(QWidget* window, QLabel* image, QLabel* version, QLabel* text, QLabel* note,
                       const std::vector<QPushButton*>& leftButtons, QPushButton* closeButton) {
  text->setWordWrap(true);
  auto* about = new QHBoxLayout;
  about->addWidget(image);
  about->addWidget(version, 1);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* button : leftButtons) buttons->addWidget(button);
  buttons->addStretch();
  buttons->addWidget(closeButton);
  auto* layout = new QVBoxLayout(window);
  layout->addLayout(about);
  layout->addWidget(text);
  layout->addWidget(note);
  layout->addLayout(buttons);
}
