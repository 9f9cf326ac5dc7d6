/*
 * Feeds hand-made SDL events through WindowEvents into a real engine and checks what the input,
 * pause and quit states become. Finger, Mouse, Window and Key build the events, and Rig ties the
 * engine, the translator and a recording pointer handler together. Rig::Feed handles a list of
 * events and then dispatches once, so one call stands for one frame. No window is opened here.
 */
#include "platform/render/window_events.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/engine.h"

namespace {

using Kind = wk::PointerEvent::Kind;

// Keeps a copy of each pointer event it is handed, in order of arrival, for comparison afterwards.
class Recorder : public wk::PointerHandler {
  public:
    std::vector<wk::PointerEvent> seen;
    bool OnPointer(const wk::PointerEvent& e) override {
        seen.push_back(e);
        return true;
    }
};

// SDL gives finger positions as fractions of the window from 0 to 1, unlike the mouse, which uses
// window points.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
// Motion and button events live in different members of the SDL_Event union, so the type decides
// which one is filled in. Passing SDL_TOUCH_MOUSEID as which marks a mouse event that SDL made
// from a touch.
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.which = which;
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.which = which;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}
SDL_Event Window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}
SDL_Event Key(Uint32 type, SDL_Keycode k, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = k;
    e.key.repeat = repeat;
    return e;
}

// One engine with one listener. The output is 1280×720 pixels at 2 pixels a point, so a finger at
// (0.5, 0.25) lands on (640, 180) and a mouse at (100, 50) on (200, 100).
struct Rig {
    wk::Engine engine;
    wk::WindowEvents events;
    Recorder rec;
    Rig() {
        events.SetOutput(1280, 720, 2, 2);  // a high-density screen: 2 pixels a window point
        engine.input().AddHandler(&rec, 0);
    }
    // rec is destroyed before engine, since members go in reverse order, so the engine must give
    // up its pointer to it first.
    ~Rig() { engine.input().RemoveHandler(&rec); }
    // The result is everything recorded since the Rig was made, not just this call's events,
    // because seen is not cleared.
    std::vector<wk::PointerEvent> Feed(const std::vector<SDL_Event>& list) {
        for (auto& e : list) events.Handle(engine, e);
        engine.input().Dispatch();
        return rec.seen;
    }
};

TEST(WindowEvents, MouseAndTouchAreOnePointerAndATapFiresOnce) {
    struct Expected {
        Kind kind;
        wk::Vec2 at;
    };
    struct Case {
        const char* name;
        std::vector<SDL_Event> events;
        std::vector<Expected> pointer;
    };
    // In each case the listed pointer events are the complete result. The touch yields three
    // events out of six, since the mouse copies are dropped; mouse motion with no button down
    // yields none, before the press or after the release.
    const Case cases[] = {
        {"a touch, with the mouse events a platform makes from it",
         {Finger(SDL_FINGERDOWN, 1, 0.5f, 0.25f),
          Mouse(SDL_MOUSEBUTTONDOWN, 320, 90, SDL_TOUCH_MOUSEID),
          Mouse(SDL_MOUSEMOTION, 330, 90, SDL_TOUCH_MOUSEID),
          Finger(SDL_FINGERMOTION, 1, 0.5f, 0.5f),
          Mouse(SDL_MOUSEBUTTONUP, 320, 90, SDL_TOUCH_MOUSEID),
          Finger(SDL_FINGERUP, 1, 0.5f, 0.5f)},
         {{Kind::Down, {640, 180}}, {Kind::Move, {640, 360}}, {Kind::Up, {640, 360}}}},
        {"a mouse click and drag in window points",
         {Mouse(SDL_MOUSEMOTION, 5, 5), Mouse(SDL_MOUSEBUTTONDOWN, 100, 50),
          Mouse(SDL_MOUSEMOTION, 110, 50), Mouse(SDL_MOUSEBUTTONUP, 120, 50),
          Mouse(SDL_MOUSEMOTION, 130, 50)},
         {{Kind::Down, {200, 100}}, {Kind::Move, {220, 100}}, {Kind::Up, {240, 100}}}},
        {"a second finger is not the pointer",
         {Finger(SDL_FINGERDOWN, 1, 0.1f, 0.1f), Finger(SDL_FINGERDOWN, 2, 0.9f, 0.9f),
          Finger(SDL_FINGERUP, 2, 0.9f, 0.9f), Finger(SDL_FINGERUP, 1, 0.2f, 0.1f)},
         {{Kind::Down, {128, 72}}, {Kind::Up, {256, 72}}}},
        {"other buttons do not press",
         {Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, 0, SDL_BUTTON_RIGHT),
          Mouse(SDL_MOUSEBUTTONUP, 10, 10, 0, SDL_BUTTON_RIGHT)},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Rig for each case, so that neither recorded events nor a press still held carry
        // over.
        Rig rig;
        auto seen = rig.Feed(c.events);
        ASSERT_EQ(seen.size(), c.pointer.size());
        for (std::size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].kind, c.pointer[i].kind) << i;
            EXPECT_EQ(seen[i].screen, c.pointer[i].at) << i;
        }
    }
}

// Each Feed is one frame's events. A key let go before the frame looks (a quick tap of N) is
// still one press, seen by that frame alone; a held key's repeats are no further presses.
TEST(WindowEvents, AKeyTappedWithinAFrameIsPressedForThatFrame) {
    Rig rig;
    const wk::Input& in = rig.engine.input();
    rig.Feed({Key(SDL_KEYDOWN, SDLK_n), Key(SDL_KEYUP, SDLK_n)});
    EXPECT_TRUE(in.KeyPressed(SDLK_n));
    EXPECT_FALSE(in.KeyHeld(SDLK_n));
    EXPECT_FALSE(in.KeyPressed(SDLK_r));
    // A frame with no events still dispatches, and that is what ends the press.
    rig.Feed({});
    EXPECT_FALSE(in.KeyPressed(SDLK_n));

    rig.Feed({Key(SDL_KEYDOWN, SDLK_n)});
    EXPECT_TRUE(in.KeyPressed(SDLK_n));
    for (int frame = 0; frame < 3; ++frame) {
        rig.Feed({Key(SDL_KEYDOWN, SDLK_n, 1)});
        EXPECT_FALSE(in.KeyPressed(SDLK_n)) << frame;
        EXPECT_TRUE(in.KeyHeld(SDLK_n)) << frame;
    }
    // The key was held in the frame before, so comparing held states between frames would miss
    // this press; the release in between makes it a new one.
    rig.Feed({Key(SDL_KEYUP, SDLK_n), Key(SDL_KEYDOWN, SDLK_n)});
    EXPECT_TRUE(in.KeyPressed(SDLK_n)) << "let go and pressed again";
}

TEST(WindowEvents, KeysQuitAndPause) {
    {
        // A Rig of its own, because the one below must start with no quit requested.
        Rig other;
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        other.Feed({quit});
        EXPECT_TRUE(other.engine.quitRequested());
    }
    Rig rig;
    rig.Feed({Key(SDL_KEYDOWN, SDLK_r)});
    EXPECT_TRUE(rig.engine.input().KeyHeld(SDLK_r));
    rig.Feed({Key(SDL_KEYUP, SDLK_r)});
    EXPECT_FALSE(rig.engine.input().KeyHeld(SDLK_r));

    struct Step {
        Uint8 event;
        bool paused;
    };
    // The steps run in order on one Rig, each building on the last. Gaining focus does not resume
    // while the window is minimised, but does after a plain loss of focus.
    const Step steps[] = {
        {SDL_WINDOWEVENT_MINIMIZED, true},
        {SDL_WINDOWEVENT_FOCUS_GAINED, true},  // still minimised
        {SDL_WINDOWEVENT_RESTORED, false},
        {SDL_WINDOWEVENT_FOCUS_LOST, true},
        {SDL_WINDOWEVENT_FOCUS_GAINED, false},
    };
    for (const auto& s : steps) {
        rig.Feed({Window(s.event)});
        EXPECT_EQ(rig.engine.appPaused(), s.paused) << int(s.event);
    }
    // None of the pausing steps may count as a wish to quit; the close event then does.
    EXPECT_FALSE(rig.engine.quitRequested());
    rig.Feed({Window(SDL_WINDOWEVENT_CLOSE)});
    EXPECT_TRUE(rig.engine.quitRequested());
}

}  // namespace
