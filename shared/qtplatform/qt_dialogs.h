// Message and input boxes as Qt dialogs.
#pragma once

#include "platform/dialogs.h"

class QtDialogs : public platform::DialogService {
 public:
  platform::Answer ShowMessage(const platform::MessageBoxRequest& request) override;
  std::optional<std::string> ShowInput(const platform::InputBoxRequest& request) override;
};
