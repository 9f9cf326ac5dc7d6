/*
 * Keeps per-frame input state and routes pointer events. Dispatch first makes the presses gathered
 * since its last run visible for one frame, then offers each queued event to the handlers until
 * one takes it.
 */
#include "platform/core/input.h"

#include <algorithm>

namespace wk {

void Input::AddHandler(PointerHandler* h, int priority) {
    // Adding a handler again therefore moves it to the new priority instead of calling it twice.
    RemoveHandler(h);
    // Stops at the first greater priority, so handlers of equal priority are asked in the order
    // they were added.
    auto at = std::find_if(handlers_.begin(), handlers_.end(),
                           [&](const Entry& e) { return e.priority > priority; });
    handlers_.insert(at, {h, priority});
}

void Input::RemoveHandler(PointerHandler* h) {
    std::erase_if(handlers_, [&](const Entry& e) { return e.handler == h; });
}

void Input::Dispatch() {
    pressed_.clear();
    pressed_.swap(pressing_);
    std::vector<PointerEvent> events;
    // An event pushed by a handler lands in the emptied queue_ and waits for the next Dispatch.
    events.swap(queue_);
    for (const auto& e : events) {
        position_ = e.screen;
        if (e.kind == PointerEvent::Kind::Down) down_ = true;
        if (e.kind == PointerEvent::Kind::Up) down_ = false;
        // Copy: a handler may add or remove handlers.
        auto handlers = handlers_;
        for (auto& entry : handlers) {
            bool stillThere = std::any_of(handlers_.begin(), handlers_.end(), [&](const Entry& x) {
                return x.handler == entry.handler;
            });
            if (stillThere && entry.handler->OnPointer(e)) break;
        }
    }
}

void Input::SetKey(int key, bool held) {
    if (!held)
        held_.erase(key);
    else if (held_.insert(key).second)  // a repeat of a held key is no new press
        pressing_.insert(key);
}

}  // namespace wk
