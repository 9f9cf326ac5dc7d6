/*
 * Drives the fade group's alpha with tweens and switches the panel's object on and off around
 * them. Show activates the panel, fades it to 1 and hands its callback to the tween's completion,
 * where the caller can change screens unseen. Hide fades to 0 and deactivates the panel at the
 * end, unless shows_ has moved on meanwhile. The tweens hold handles, so they do nothing to a fade
 * group that is gone.
 */
#include "menus/shutter.h"

#include "platform/core/engine.h"
#include "platform/ui/text.h"
#include "platform/ui/tween.h"

void Shutter::Describe(wk::TypeBuilder<Shutter>& t) {
    t.Setting("startStateIsHidden", &Shutter::startStateIsHidden)
        .Setting("timeToShow", &Shutter::timeToShow)
        .Setting("timeToHide", &Shutter::timeToHide)
        .Setting("logo", &Shutter::logo)
        .Setting("textField", &Shutter::textField)
        .Setting("isShowLogo", &Shutter::isShowLogo)
        .Setting("bg", &Shutter::bg);
}

void Shutter::Awake() {
    screenFade = gameObject().GetComponent<wk::FadeGroup>();
    if (wk::FadeGroup* fade = screenFade.get()) fade->alpha = startStateIsHidden ? 0.f : 1.f;
}

// An active panel counts as covering even at alpha 0, as during the delay of a Show.
bool Shutter::covered() const {
    wk::FadeGroup* fade = screenFade.get();
    return fade && fade->gameObject().activeInHierarchy();
}

float Shutter::opacity() const {
    wk::FadeGroup* fade = screenFade.get();
    return fade ? fade->alpha : 0.f;
}

void Shutter::Show(Callback onCompletedCB, float delay) {
    if (wk::GameObject* l = logo.get()) {
        wk::GameObject* field = textField.get();
        l->SetActive(isShowLogo);
        if (field) field->SetActive(isShowLogo);
        if (isShowLogo)
            if (auto* label = l->GetComponentInChildren<wk::Text>()) label->SetText("Loading");
        if (wk::Image* image = bg.get())
            image->color = isShowLogo ? wk::Color{1, 1, 1, 1} : wk::Color{0, 0, 0, 1};
    }
    wk::Handle<wk::FadeGroup> fade = screenFade;
    if (!fade) {
        // Nothing to fade: the transition still has to run.
        if (onCompletedCB) onCompletedCB();
        return;
    }
    ++shows_;
    fade->gameObject().SetActive(true);
    // Each fade-in starts from clear, even on a panel that was already opaque.
    fade->alpha = 0;
    engine()
        .Service<wk::Tweens>()
        .Value([fade] { return fade ? fade->alpha : 0.f; },
               [fade](float a) {
                   if (fade) fade->alpha = a;
               },
               1.f, timeToShow)
        .Delay(delay)
        .OnComplete(std::move(onCompletedCB))
        .Owner(this);
}

void Shutter::Hide(float delay, Callback beforeComplete, float delayBeforeStart) {
    // Runs before the checks below, so the caller's step happens even when the panel is down.
    if (beforeComplete) beforeComplete();
    // A delay above 0 takes the routine, and delayBeforeStart is then ignored.
    if (delay > 0) {
        // A routine needs its object up: on an uncovered panel there is nothing left to fade.
        if (gameObject().activeInHierarchy()) StartRoutine(ShutterCoroutine(delay, timeToHide));
        return;
    }
    if (!covered()) return;
    FadeOut(timeToHide, delayBeforeStart);
}

wk::Routine Shutter::ShutterCoroutine(float delay, float time) {
    co_await wk::WaitRealSeconds(delay);
    // Checked again, since the panel may have gone down during the wait.
    if (covered()) FadeOut(time, 0);
}

void Shutter::FadeOut(float time, float startDelay) {
    wk::Handle<wk::FadeGroup> fade = screenFade;
    wk::Handle<Shutter> self(this);
    // If shows_ is 1 here and a new Show makes it 2 before this fade ends, the completion finds 1
    // against 2 and leaves the panel active.
    const unsigned shows = shows_;
    engine()
        .Service<wk::Tweens>()
        .Value([fade] { return fade ? fade->alpha : 0.f; },
               [fade](float a) {
                   if (fade) fade->alpha = a;
               },
               0.f, time)
        .Delay(startDelay)
        .OnComplete([fade, self, shows] {
            if (fade && self && self->shows_ == shows) fade->gameObject().SetActive(false);
        })
        .Owner(this);
}

WK_COMPONENT(Shutter)
