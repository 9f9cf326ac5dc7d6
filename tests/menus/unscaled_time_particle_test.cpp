// Particle effects of a screen keep moving while game time is stopped, and are left to the
// engine at normal speed.
#include "menus/unscaled_time_particle.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/render/particle_burst.h"

namespace {

using nlohmann::json;

// Reads the age of the first particle, or -1 when there is none. The test compares differences
// between two readings, so both must come from the same living particle; the lifetime of 10
// outlasts the run of about 1.5 s.
float AgeOf(wk::Engine& engine, const std::string& path) {
    const auto& particles = engine.Find(path)->GetComponent<wk::ParticleBurst>()->particles();
    return particles.empty() ? -1.f : particles.front().age;
}

TEST(UnscaledTimeParticle, MovesTheEffectsOfItsObjectAndChildrenOnlyWhileGameTimeIsStopped) {
    json burst = {{"type", "ParticleBurst"}, {"count", 3}, {"lifetime", 10}};
    // Builds a parent and a child that each carry a burst. The component under test goes on the
    // parent alone, so movement in Kept/Child shows that it reaches down to children, and Plain
    // serves as the control.
    auto effect = [&](const std::string& name, bool kept) {
        json components = {burst};
        if (kept) components.push_back({{"type", "UnscaledTimeParticle"}});
        return json{{"name", name},
                    {"components", components},
                    {"children", {{{"name", "Child"}, {"components", {burst}}}}}};
    };
    wk::Engine engine;
    engine.LoadSceneFromJson("Effects",
                             {{"objects", {effect("Kept", true), effect("Plain", false)}}},
                             "Effects.json", wk::LoadMode::Single);
    engine.Frame();
    for (const char* path : {"Kept", "Kept/Child", "Plain", "Plain/Child"})
        engine.Find(path)->GetComponent<wk::ParticleBurst>()->Play();

    const struct {
        double timeScale;
        bool keptMoves;
    } cases[] = {{0, true}, {0.005, true}, {1, false}};
    // The passes share one running scene and ages carry over, hence the fresh readings before each
    // run. At scale 0.005 the engine itself adds about 0.0025 in half a second, so Kept should
    // gain roughly 0.5025 and the difference stays near 0.5. At scale 1 both gain about 0.5.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timeScale);
        engine.time().timeScale = c.timeScale;
        const float kept = AgeOf(engine, "Kept"), child = AgeOf(engine, "Kept/Child"),
                    plain = AgeOf(engine, "Plain");
        engine.RunFor(0.5);
        const float gained = AgeOf(engine, "Kept") - kept;
        const float plainGained = AgeOf(engine, "Plain") - plain;
        EXPECT_FLOAT_EQ(AgeOf(engine, "Kept/Child") - child, gained);
        if (c.keptMoves)
            EXPECT_NEAR(gained - plainGained, 0.5f, 0.02f);
        else
            EXPECT_NEAR(gained, plainGained, 1e-4);  // the engine's own advance, no more
    }
}

}  // namespace
