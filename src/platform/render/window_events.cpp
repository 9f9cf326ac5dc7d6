/*
 * Turns SDL events into engine calls: pointer and key input goes to the engine's Input, close
 * requests to Quit, and window or app state to SetAppPaused. Mouse and touch share one pointer, so
 * whichever presses first holds it until its release and the other is ignored meanwhile. Positions
 * are pushed in output pixels, worked out from the size and factors last given to SetOutput.
 */
#include "platform/render/window_events.h"

#include <SDL.h>

#include "platform/core/engine.h"

namespace wk {

void WindowEvents::Handle(Engine& engine, const SDL_Event& e) {
    Input& in = engine.input();
    switch (e.type) {
        case SDL_QUIT:
            engine.Quit();
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    engine.Quit();
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    minimised_ = true;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_SHOWN:
                    minimised_ = false;
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    unfocused_ = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    unfocused_ = false;
                    break;
                default:
                    break;
            }
            // Runs after every window event, even one that changed no flag, so the engine may be
            // told the same state repeatedly.
            UpdatePause(engine);
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            background_ = true;
            UpdatePause(engine);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            background_ = false;
            UpdatePause(engine);
            break;

        // Touches synthesised from the mouse or mice from touches are off (hints), but a
        // platform may still send them: the mouse from a touch is dropped here.
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            // Drops a repeated press, and a release whose press was never taken, so Down and Up
            // alternate.
            if (down == mouseDown_ || fingerDown_) break;
            mouseDown_ = down;
            in.Push({down ? PointerEvent::Kind::Down : PointerEvent::Kind::Up,
                     {static_cast<float>(e.button.x) * scaleX_,
                      static_cast<float>(e.button.y) * scaleY_}});
            break;
        }
        case SDL_MOUSEMOTION:
            // Motion counts only during a drag; hovering pushes nothing.
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            in.Push({PointerEvent::Kind::Move,
                     {static_cast<float>(e.motion.x) * scaleX_,
                      static_cast<float>(e.motion.y) * scaleY_}});
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            // SDL gives touch positions as fractions of the window: 0.5 across a 1280 pixel output
            // is 640.
            Vec2 at{e.tfinger.x * static_cast<float>(width_),
                    e.tfinger.y * static_cast<float>(height_)};
            if (e.type == SDL_FINGERDOWN) {
                if (fingerDown_ || mouseDown_) break;
                fingerDown_ = true;
                finger_ = e.tfinger.fingerId;
                in.Push({PointerEvent::Kind::Down, at});
            } else if (fingerDown_ && e.tfinger.fingerId == finger_) {
                bool up = e.type == SDL_FINGERUP;
                if (up) fingerDown_ = false;
                in.Push({up ? PointerEvent::Kind::Up : PointerEvent::Kind::Move, at});
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            in.SetKey(static_cast<int>(e.key.keysym.sym), e.type == SDL_KEYDOWN);
            break;
        default:
            break;
    }
}

void WindowEvents::UpdatePause(Engine& engine) {
    // Each cause has its own flag, so ending one does not resume the app while another holds: a
    // restored window without focus stays paused.
    engine.SetAppPaused(minimised_ || unfocused_ || background_);
}

}  // namespace wk
