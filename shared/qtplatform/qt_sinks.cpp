#include "qt_sinks.h"

#include "qt_text.h"

void ListWidgetSink::AddItem(const std::string& text) { list_->addItem(toQString(text)); }

void LabelSink::SetCaption(const std::string& text) {
  // Captions end their lines in CR LF; a label wants LF alone, and no empty
  // line after the last.
  QString caption = toQString(text).replace("\r\n", "\n");
  if (caption.endsWith('\n')) caption.chop(1);
  label_->setText(caption);
}

void TreeWidgetSink::AddRow(const std::vector<std::string>& columns) {
  QStringList texts;
  for (const std::string& column : columns) texts << toQString(column);
  auto* row = new QTreeWidgetItem(view_, texts);
  if (!checkable_) return;
  row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
  row->setCheckState(0, Qt::Unchecked);
}
