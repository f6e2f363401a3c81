/*
 * Gives a file's type name as the comment Qt's MIME database holds for the resolved path.
 */
#include "qt_file_type.h"

#include <QMimeDatabase>

#include "platform/files.h"
#include "qt_text.h"

std::string fileTypeName(const std::string& path) {
  const QMimeDatabase types;
  return fromQString(types.mimeTypeForFile(toQString(platform::ResolveName(path))).comment());
}
