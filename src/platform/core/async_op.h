#pragma once
// A background operation (scene load or unload, HTTP download, service call) that finishes on a
// later frame. Routines can await it; anyone can poll Done(). Completion is observed on the
// engine's thread only.
#include <memory>

namespace wk {

class AsyncOp {
  public:
    virtual ~AsyncOp() = default;
    virtual bool Done() const = 0;
};

// A simple operation finished by its owner on the main loop.
class ManualOp : public AsyncOp {
  public:
    bool Done() const override { return done_; }
    void Finish() { done_ = true; }

  private:
    bool done_ = false;
};

using AsyncOpPtr = std::shared_ptr<AsyncOp>;

}  // namespace wk
