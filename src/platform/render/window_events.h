#pragma once
// Platform events into the engine: mouse and touch become one pointer, keys are held keys,
// closing the window quits, minimising or losing focus pauses the app.
#include <cstdint>

#include "platform/core/math.h"

union SDL_Event;

namespace wk {

class Engine;

class WindowEvents {
  public:
    // Output size in pixels and the window-coordinate to pixel factors.
    void SetOutput(int width, int height, float scaleX, float scaleY) {
        width_ = width;
        height_ = height;
        scaleX_ = scaleX;
        scaleY_ = scaleY;
    }
    void Handle(Engine& engine, const SDL_Event& e);

  private:
    void UpdatePause(Engine& engine);

    int width_ = 1280, height_ = 720;
    float scaleX_ = 1, scaleY_ = 1;
    bool mouseDown_ = false;
    bool fingerDown_ = false;
    std::int64_t finger_ = 0;  // the touch that is the pointer; other fingers are ignored
    bool minimised_ = false, unfocused_ = false, background_ = false;
};

}  // namespace wk
