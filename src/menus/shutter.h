#pragma once
// The full-screen fade behind which every scene change happens. Show fades the panel in and then
// calls its completion; Hide calls its before-completion at once and fades the panel out. The
// fades run on real time, so they go on while game time is stopped, and a new fade never cancels
// one still running.
//
//   {"type": "Shutter", "startStateIsHidden": false, "timeToShow": 0.5, "timeToHide": 0.5,
//    "logo": "./Logo", "textField": "./Text", "isShowLogo": true, "bg": "."}
//
// The fade group faded is the one on the shutter's own object, so hiding deactivates that object.
#include <functional>

#include "platform/core/handle.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/ui/fade_group.h"
#include "platform/ui/image.h"

class Shutter : public wk::Component {
  public:
    using Callback = std::function<void()>;

    wk::Handle<wk::FadeGroup> screenFade;  // taken from the own object at creation
    bool startStateIsHidden = false;
    float timeToShow = 0.5f;
    float timeToHide = 0.5f;
    wk::Handle<wk::GameObject> logo;  // carries a text; may be absent
    wk::Handle<wk::GameObject> textField;
    bool isShowLogo = false;
    wk::Handle<wk::Image> bg;

    static void Describe(wk::TypeBuilder<Shutter>& t);
    void Awake() override;

    // Fades in after `delay` seconds, then calls onCompletedCB (when given).
    void Show(Callback onCompletedCB, float delay);
    // Calls beforeComplete (when given) now; then fades out, after `delay` seconds when it is
    // above 0, else after delayBeforeStart.
    void Hide(float delay, Callback beforeComplete, float delayBeforeStart);

    // Covered: the panel is up or fading.
    bool covered() const;
    float opacity() const;

  private:
    wk::Routine ShutterCoroutine(float delay, float time);
    void FadeOut(float time, float startDelay);

    // Counts the fade-ins: a fade-out that ends after a newer Show leaves the panel up, or the
    // screen would uncover in the middle of the next transition.
    unsigned shows_ = 0;
};
