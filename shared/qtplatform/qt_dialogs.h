// Message and input boxes as Qt dialogs.
#pragma once

#include <QInputDialog>
#include <QMessageBox>
#include <memory>

#include "platform/dialogs.h"

class QtDialogs : public platform::DialogService {
 public:
  platform::Answer ShowMessage(const platform::MessageBoxRequest& request) override;
  std::optional<std::string> ShowInput(const platform::InputBoxRequest& request) override;
};

// The boxes as the service shows them, sized to their text within the screen:
// each line of a message and the whole default text of an input box show
// where the screen has room for them.
std::unique_ptr<QMessageBox> makeMessageBox(const platform::MessageBoxRequest& request,
                                            QWidget* parent);
std::unique_ptr<QInputDialog> makeInputBox(const platform::InputBoxRequest& request,
                                           QWidget* parent);
