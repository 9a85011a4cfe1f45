// Test helper: collects the drawing calls made on a DC.
#include "platform/testing/recorder.h"

GdiRecorder::GdiRecorder(HDC dc) : dc_(dc) {
  GdiSetCallSink(dc, [this](const GdiCall& c) { calls_.push_back(c); });
}

GdiRecorder::~GdiRecorder() { GdiSetCallSink(dc_, {}); }

std::vector<GdiCall> GdiRecorder::Named(const std::string& name) const {
  std::vector<GdiCall> out;
  for (const GdiCall& c : calls_)
    if (c.name == name) out.push_back(c);
  return out;
}

int GdiRecorder::Count(const std::string& name) const { return int(Named(name).size()); }
