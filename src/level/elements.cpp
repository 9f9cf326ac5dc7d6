/*
 * Handles taps on blocks and their contact sounds. Ice and Sand check canTap, then run the base
 * handler, which starts the countdown on the first tap and returns early afterwards, and only then
 * vanish with a burst and a sound.
 */
#include "level/elements.h"

#include "level/level_context.h"
#include "level/universe.h"
#include "platform/core/engine.h"
#include "services/social_manager.h"

void Elements::OnTap() {
    Universe* u = Universe::instance.get();
    if (!u || u->firstTap) return;
    if (InsideGame()) {
        if (SocialManager* social = SocialManager::instance.get())
            for (const char* name : {"Breaker1", "Breaker2", "Crusher1", "Crusher2"})
                social->ReportAchievemnt(name);
    }
    u->StartTimer();
    // Shared through Universe, so the timer start and the four reports above happen for one tap,
    // whichever block receives it.
    u->firstTap = true;
}

void Elements::ContactSound(const char* sound) const {
    // A speed of exactly 2 stays silent, as does a block without a body.
    if (rb && rb->velocity().Length() > 2) PlayLevelSfx(sound);
}

void DoCloud(wk::GameObject& at, const wk::PrefabRef& burst) {
    if (burst.empty()) return;
    wk::Engine& engine = at.engine();
    if (wk::GameObject* cloud = engine.Instantiate(burst, at.Position()))
        engine.Destroy(cloud, 1.0);
}

void Ice::OnTap() {
    Universe* u = Universe::instance.get();
    if (!u || !u->canTap) return;
    Elements::OnTap();
    gameObject().SetActive(false);  // leaves physics at once: what rested on it falls
    DoCloud(gameObject(), burst_fx);
    PlayLevelSfx("break_ice");
}

void Sand::OnTap() {
    Universe* u = Universe::instance.get();
    if (!u || !u->canTap) return;
    Elements::OnTap();
    // Also when the level runs on its own beside an achievements service.
    if (SocialManager* social = SocialManager::instance.get()) social->ReportAchievemnt("Sand");
    gameObject().SetActive(false);
    // The burst is a separate object, so it plays although the block is already inactive.
    DoCloud(gameObject(), burst_fx);
    PlayLevelSfx("break_sand");
}

WK_COMPONENT(Elements)
WK_COMPONENT(Ice)
WK_COMPONENT(Sand)
WK_COMPONENT(Wood)
