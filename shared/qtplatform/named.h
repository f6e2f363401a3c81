#pragma once

#include <QObject>

// A window's child under the name its handlers and tests know it by.
template <typename Object>
Object* named(Object* object, const char* name) {
  object->setObjectName(name);
  return object;
}
