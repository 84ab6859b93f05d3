#pragma once
// Progress of a long operation. Report() is called from the thread doing the work with the
// fraction done (0..1); it returns false when the operation is to stop.

namespace audio {

class Progress {
 public:
  virtual ~Progress() = default;
  virtual bool Report(double fraction) = 0;
};

// Reports nothing and never stops.
class NoProgress final : public Progress {
 public:
  bool Report(double) override { return true; }
};

}  // namespace audio
