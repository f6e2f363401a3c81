// Text at the window boundary: bytes become a QString as UTF-8 when they are
// valid UTF-8, else as Latin-1; typed text is stored as UTF-8.
#pragma once

#include <QString>
#include <string>

QString toQString(const std::string& bytes);
std::string fromQString(const QString& text);
