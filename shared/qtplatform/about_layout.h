// The layout the about windows of the indexer and the search worker share:
// the image beside the version, the two texts under them, and a row of
// buttons with the closing one at its right end.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <vector>

void layOutAboutWindow(QWidget* window, QLabel* image, QLabel* version, QLabel* text, QLabel* note,
                       const std::vector<QPushButton*>& leftButtons, QPushButton* closeButton);
