#include "qt_sinks.h"

#include "qt_text.h"

void ListWidgetSink::AddItem(const std::string& text) { list_->addItem(toQString(text)); }

void LabelSink::SetCaption(const std::string& text) {
  // Captions end their lines in CR LF; a label wants LF alone.
  label_->setText(toQString(text).replace("\r\n", "\n"));
}
