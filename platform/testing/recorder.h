// Test helper: watches the drawing calls made on a DC.
#pragma once

#include <string>
#include <vector>

#include "platform/gdi_record.h"

class GdiRecorder {
 public:
  explicit GdiRecorder(HDC dc);
  ~GdiRecorder();
  GdiRecorder(const GdiRecorder&) = delete;
  GdiRecorder& operator=(const GdiRecorder&) = delete;

  const std::vector<GdiCall>& Calls() const { return calls_; }
  // Calls named `name`, in order.
  std::vector<GdiCall> Named(const std::string& name) const;
  int Count(const std::string& name) const;
  void Clear() { calls_.clear(); }

 private:
  HDC dc_;
  std::vector<GdiCall> calls_;
};
