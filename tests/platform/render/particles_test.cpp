/*
 * Plays particle bursts and checks how they move, how long they live, how many may exist and when
 * they are drawn. Tests of motion and lifetime use BurstRig, which needs no picture, and advance
 * the engine with RunFor. Tests that count drawn particles load a scene into an offscreen renderer
 * instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/render/particle_burst.h"
#include "platform/render/render_support.h"

namespace {

// A burst of 8 particles at (1, 2) with no speed of its own, so gravity alone moves them and their
// height can be worked out. The engine's object holds the component; burst is a plain pointer that
// is valid as long as the engine is.
struct BurstRig {
    wk::Engine engine;
    wk::ParticleBurst* burst;
    explicit BurstRig(bool playWhileStopped = false) {
        auto& obj = engine.CreateObject("Sparks");
        obj.localPosition = {1, 2};
        burst = obj.AddComponent<wk::ParticleBurst>();
        burst->count = 8;
        burst->speed = 0;
        burst->lifetime = 1;
        burst->gravity = 10;
        burst->playWhileStopped = playWhileStopped;
    }
    float LowestY() const {
        // With no particles left this stays at 1e9, which no check can take for a fall.
        float y = 1e9f;
        for (auto& p : burst->particles()) y = std::min(y, p.position.y);
        return y;
    }
};

TEST(ParticleBurst, FliesUnderGravityAndDiesAfterItsLifetime) {
    BurstRig rig;
    rig.burst->Play();
    ASSERT_EQ(rig.burst->alive(), 8u);
    EXPECT_EQ(rig.burst->particles()[0].position, (wk::Vec2{1, 2}));
    rig.engine.RunFor(0.5);
    EXPECT_EQ(rig.burst->alive(), 8u);
    // 2 - 1.25 = 0.75. The tolerance is there because motion is summed frame by frame: simple
    // steps of 1/60 s would be off by about 0.04.
    EXPECT_NEAR(rig.LowestY(), 2 - 0.5 * 10 * 0.25, 0.1);  // ½ g t²
    rig.burst->Play();                                     // a second burst joins the first
    EXPECT_EQ(rig.burst->alive(), 16u);
    // The first burst is now 1.05 s old and past its lifetime of 1 s, while the second is at 0.55
    // s. The next half second ends that one as well.
    rig.engine.RunFor(0.55);
    EXPECT_EQ(rig.burst->alive(), 8u);
    rig.engine.RunFor(0.5);
    EXPECT_EQ(rig.burst->alive(), 0u);
}

TEST(ParticleBurst, StoppedGameTimeFreezesItUnlessToldToPlayOn) {
    for (bool playOn : {false, true}) {
        SCOPED_TRACE(playOn ? "plays while stopped" : "frozen");
        BurstRig rig(playOn);
        rig.burst->Play();
        rig.engine.time().timeScale = 0;
        rig.engine.RunFor(0.5);
        // A burst that plays on has fallen to about 0.75 by now, and a frozen one is still at 2,
        // so 1.5 separates them.
        EXPECT_EQ(rig.LowestY() < 1.5f, playOn);
        rig.engine.RunFor(0.6);
        // In all 1.1 s have been run, more than the lifetime, but frozen particles don't age
        // either.
        EXPECT_EQ(rig.burst->alive(), playOn ? 0u : 8u);
    }
}

TEST(ParticleBurst, SpreadsInItsDirectionRepeatablyAndIsDrawn) {
    // Each run builds its own engine, so equal results for equal seeds can't come from state left
    // by an earlier run.
    auto run = [](int seed) {
        rt::Offscreen o;
        o.Load({rt::CameraJson(),
                {{"name", "Sparks"},
                 {"components",
                  {{{"type", "ParticleBurst"},
                    {"count", 20},
                    {"speed", 4},
                    {"direction", 0},
                    {"spread", 60},
                    {"size", 0.5},
                    {"color", "#FFFFFF"},
                    {"playOnEnable", true},
                    {"seed", seed}}}}}});
        o.engine.RunFor(0.25);
        auto* b = o.engine.Find("Sparks")->GetComponent<wk::ParticleBurst>();
        for (auto& p : b->particles()) {
            float angle = std::atan2(p.velocity.y, p.velocity.x) * 180 / 3.14159265f;
            // A spread of 60 means 30° to either side of the direction; the extra 0.001 allows for
            // float rounding.
            EXPECT_LE(std::fabs(angle), 30.001f);
            EXPECT_GT(p.position.x, 0);
        }
        EXPECT_EQ(b->alive(), 20u);
        EXPECT_EQ(o.renderer.drawnLastFrame(), 20);
        // The lambda's deduced return type is a value and not a reference, which matters because o
        // is destroyed when the run ends.
        return b->particles();
    };
    auto a = run(7), again = run(7), other = run(8);
    ASSERT_EQ(a.size(), again.size());
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].velocity, again[i].velocity);
    EXPECT_NE(a[0].velocity, other[0].velocity);
}

TEST(ParticleBurst, HoweverOftenItPlaysItHoldsAtMostItsLimitAndEveryParticleDies) {
    // Settings changed by code skip the load's bounds: a count of 2^31 - 1 once ran out of
    // memory, and a lifetime of NaN kept every particle for ever.
    BurstRig rig;
    rig.burst->count = std::numeric_limits<int>::max();
    rig.burst->lifetime = std::nanf("");
    rig.burst->Play();
    EXPECT_EQ(rig.burst->alive(), static_cast<std::size_t>(wk::ParticleBurst::kMaxCount));
    // With the Play() above that makes 13 bursts, enough to reach the limit on particles alive at
    // once, which holds across bursts.
    for (int i = 0; i < 12; ++i) rig.burst->Play();
    EXPECT_EQ(rig.burst->alive(), wk::ParticleBurst::kMaxAlive);
    rig.engine.RunFor(0.05);
    // Comparisons with NaN are false, so a plain test for age beyond lifetime would never end
    // these particles.
    EXPECT_EQ(rig.burst->alive(), 0u);
}

TEST(ParticleBurst, ParticlesTooBigForAnyScreenAreNotDrawn) {
    rt::Offscreen o;
    // The lifetime of 10 s keeps the one particle alive through both shots, so a count of 0 means
    // it was skipped, not that it died.
    o.Load({rt::CameraJson(),
            {{"name", "Sparks"},
             {"components",
              {{{"type", "ParticleBurst"},
                {"sprite", "test_red"},
                {"count", 1},
                {"speed", 0},
                {"lifetime", 10},
                {"size", 0.5},
                {"endSize", 0.5},
                {"playOnEnable", true}}}}}});
    auto* b = o.engine.Find("Sparks")->GetComponent<wk::ParticleBurst>();
    o.Shot();
    EXPECT_EQ(o.renderer.drawnLastFrame(), 1);
    // The particle is already in flight, so the change takes effect because sizes are taken from
    // the component when drawing.
    b->size = b->endSize = 1e30f;  // its pixel size would overflow an int
    o.Shot();
    EXPECT_EQ(o.renderer.drawnLastFrame(), 0);
}

}  // namespace
