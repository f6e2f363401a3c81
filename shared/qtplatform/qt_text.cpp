/*
 * Converts between byte strings and QString. A QLineEdit also keeps the exact bytes it was given
 * in a dynamic property, so boxBytes can return them unchanged while the box still shows their
 * text.
 */
#include "qt_text.h"

#include <QByteArray>
#include <QLineEdit>
#include <QStringDecoder>
#include <QVariant>

QString toQString(const std::string& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  // Any invalid sequence sends the whole string to Latin-1, which turns every byte into one
  // character.
  if (!utf8.hasError()) return text;
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string fromQString(const QString& text) { return text.toUtf8().toStdString(); }

namespace {

constexpr char kBytesProperty[] = "orvantaBytes";

}  // namespace

void setBoxBytes(QLineEdit* box, const std::string& bytes) {
  box->setProperty(kBytesProperty, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
  box->setText(toQString(bytes));
}

std::string boxBytes(const QLineEdit* box) {
  const QByteArray kept = box->property(kBytesProperty).toByteArray();
  const std::string bytes(kept.constData(), static_cast<std::size_t>(kept.size()));
  // The kept bytes are returned only while the box shows exactly their decoded text; after an
  // edit, or with no bytes ever set, the shown text is returned as UTF-8.
  if (!kept.isNull() && box->text() == toQString(bytes)) return bytes;
  return fromQString(box->text());
}
