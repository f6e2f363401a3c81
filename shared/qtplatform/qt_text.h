// Text at the window boundary: bytes become a QString as UTF-8 when they are
// valid UTF-8, else as Latin-1; typed text is stored as UTF-8.
#pragma once

#include <QString>
#include <string>

QString toQString(const std::string& bytes);
std::string fromQString(const QString& text);

class QLineEdit;

// A text box that shows a path keeps the bytes last put into it for as long
// as it shows them: a folder name that is not valid UTF-8 comes back byte for
// byte. Text typed into the box since is read as typed.
void setBoxBytes(QLineEdit* box, const std::string& bytes);
std::string boxBytes(const QLineEdit* box);
