// A date range holder; its counting operations were never filled in and give 0.
#pragma once

#include <cstdint>

#include "platform/vbruntime.h"

class cDates {
 public:
  cDates();
  void init() {}
  long GetNumWorkingDays() const { return 0; }
  long GetNumDays() const { return 0; }
  void endDate(const vb::DateTime& date) { endDate_ = date; }
  const vb::DateTime& endDate() const { return endDate_; }
  void startDate(const vb::DateTime& date) { startDate_ = date; }
  const vb::DateTime& startDate() const { return startDate_; }
  std::int32_t ClassDebugID() const { return 0; }

 private:
  vb::DateTime startDate_;
  vb::DateTime endDate_;
};
