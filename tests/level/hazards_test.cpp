#include "level/alarmy.h"
#include "level/hazards/button_physic.h"
#include "level/hazards/electricity_ball.h"
#include "level/hazards/electricity_door.h"
#include "level/hazards/spike.h"
#include "level/play_fixture.h"
#include "platform/core/event.h"

using namespace playtest;

namespace {

class Hazards : public PlayTest {
  protected:
    Hazards() { engine.virtualFrameDelta = wk::Time::kFixedStep; }  // a frame is a step

    // A spike with its deadly tips ("spyke") over a base to stand on.
    static json SpikeObj(const std::string& name, const json& timers, bool isEnabled = true) {
        return Node(name, {0, 0},
                    {{{"type", "Animator"}},
                     {{"type", "Spike"}, {"timers", timers}, {"isEnabled", isEnabled}}},
                    {Node("Tips", {0, 0.3f}, {Box({2, 0.2f})},
                          {Node("Point", {0, 0.15f}, {Box({0.2f, 0.1f})})}, "spyke"),
                     Node("Base", {0, 0}, {Box({2, 0.4f})})});
    }
    static json BarrierObj(const std::string& name, const json& timers) {
        return Node(name, {4, 0},
                    {{{"type", "Animator"}}, {{"type", "Electricity_door"}, {"timers", timers}}},
                    {Node("Arc", {0, 0}, {Box({0.3f, 3})}, {}, "electricity")});
    }
    // The killing colliders: those on the tagged object and below it.
    bool TipsOut(const std::string& spike) {
        const bool tips = Obj(spike + "/Tips").GetComponent<wk::Collider>()->inWorld();
        const bool point = Obj(spike + "/Tips/Point").GetComponent<wk::Collider>()->inWorld();
        EXPECT_EQ(tips, point);
        return tips;
    }
};

TEST_F(Hazards, SpikeSchedulesRunInALoop) {
    // Holds that end between two frames (a frame is one step here): each state change comes on
    // the frame after its time is up.
    const json onOff =
        json::parse(R"([{"timerType": "On", "time": 0.51}, {"timerType": "Off", "time": 0.31}])");
    // An entry of no known type is passed over at once.
    const json withUnknown = json::parse(
        R"([{"timerType": "On", "time": 0.51}, {"timerType": 7, "time": 5}, {"timerType": 1, "time": 0.31}])");
    // On at the first step (0.02) for 0.51 s, off at 0.54 for 0.31 s; the cycle ends at 0.86 and
    // the next begins one physics step later, at 0.88; off again at 1.40 …
    const std::vector<std::pair<double, int>> onOffChanges = {
        {0.02, 1}, {0.54, 0}, {0.88, 1}, {1.40, 0}, {1.74, 1}};
    const struct {
        const char* name;
        json timers;
        bool initial;
        std::vector<std::pair<double, int>> changes;  // (time, new state)
    } cases[] = {
        {"on-off", onOff, false, onOffChanges},
        {"unknown type", withUnknown, false, onOffChanges},
        {"empty", json::array(), true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load({SpikeObj("Spike", c.timers, c.initial)});
        EXPECT_EQ(State("Spike"), c.initial ? 1 : 0);
        EXPECT_TRUE(Sounds().empty());  // no sound at creation
        const double start = Now();
        std::vector<std::pair<double, int>> changes;
        int last = State("Spike");
        while (Now() - start < 1.8) {
            Step();
            const int state = State("Spike");
            if (state != last) changes.emplace_back(Now() - start, state);
            last = state;
            ASSERT_EQ(TipsOut("Spike"), state == 1) << "at " << Now() - start;
            ASSERT_TRUE(Obj("Spike/Base").GetComponent<wk::Collider>()->inWorld());
        }
        ASSERT_EQ(changes.size(), c.changes.size());
        for (std::size_t i = 0; i < changes.size(); ++i) {
            EXPECT_NEAR(changes[i].first, c.changes[i].first, 1e-6) << "change " << i;
            EXPECT_EQ(changes[i].second, c.changes[i].second) << "change " << i;
        }
        if (c.timers.empty()) {
            EXPECT_TRUE(Sounds().empty());
        }
    }
    Load({SpikeObj("Spike", onOff, false)});
    ClearSounds();
    Run(1.0);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"spike_on", "spike_off", "spike_on"}));
}

TEST_F(Hazards, SpikesComingOutUnderTheRestingClockKillIt) {
    const json timers =
        json::parse(R"([{"timerType": "Off", "time": 0.3}, {"timerType": "On", "time": 5}])");
    // The clock (radius 0.4) rests on the base; the retracted tips would overlap it.
    Universe& u = Load({SpikeObj("Spike", timers, false), leveltest::Clock({0, 0.6f})});
    Run(0.25);
    EXPECT_FALSE(Get<Alarmy>("Alarmy").isDead);
    Run(0.15);
    EXPECT_TRUE(Get<Alarmy>("Alarmy").isDead);
    EXPECT_EQ(State("Alarmy"), Alarmy::kSpiked);
    EXPECT_FALSE(u.canTap);
}

TEST_F(Hazards, SpikeRunsWhileTapsAreBlockedButABarrierHolds) {
    const json timers =
        json::parse(R"([{"timerType": "On", "time": 0.4}, {"timerType": "Off", "time": 0.4}])");
    Universe& u = Load({SpikeObj("Spike", timers, false), BarrierObj("Barrier", timers)});
    EXPECT_EQ(State("Barrier"), 0);
    EXPECT_FALSE(Obj("Barrier/Arc").GetComponent<wk::Collider>()->inWorld());
    u.canTap = false;
    ClearSounds();
    Run(1.0);
    EXPECT_EQ(State("Barrier"), 0);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"spike_on", "spike_off", "spike_on"}));

    u.canTap = true;
    ClearSounds();
    Run(0.05);
    EXPECT_EQ(State("Barrier"), 1);
    EXPECT_TRUE(Obj("Barrier/Arc").GetComponent<wk::Collider>()->inWorld());
    EXPECT_EQ(Sounds(), std::vector<std::string>{"electricity_on"});
    Run(0.4);
    EXPECT_EQ(State("Barrier"), 0);
    EXPECT_FALSE(Obj("Barrier/Arc").GetComponent<wk::Collider>()->inWorld());
}

TEST_F(Hazards, FrozenGameTimeHaltsSchedulesMidWait) {
    const json timers =
        json::parse(R"([{"timerType": "On", "time": 0.5}, {"timerType": "Off", "time": 0.5}])");
    Load({SpikeObj("Spike", timers, false), BarrierObj("Barrier", timers)});
    Run(0.3);
    ASSERT_EQ(State("Spike"), 1);
    ASSERT_EQ(State("Barrier"), 1);
    engine.time().timeScale = 0;
    Run(2);
    EXPECT_EQ(State("Spike"), 1);
    EXPECT_EQ(State("Barrier"), 1);
    engine.time().timeScale = 1;
    Run(0.15);  // 0.2 s of the hold were left
    EXPECT_EQ(State("Spike"), 1);
    Run(0.1);
    EXPECT_EQ(State("Spike"), 0);
    EXPECT_EQ(State("Barrier"), 0);
}

TEST_F(Hazards, ButtonHoldsItsColourOfDoorsOpenWhileAnythingIsOnIt) {
    auto door = [](const std::string& name, const char* colour, float x) {
        return Node(
            name, {x, 0},
            {Box({0.5f, 3}), {{"type", "Animator"}}, {{"type", "DoorPhysic"}, {"colour", colour}}});
    };
    // As shipped: a solid plate, and the zone above it on a child. A loose part whose collider
    // is a trigger (a clock fragment) overlapping only the plate presses nothing.
    Load({Node("Button", {0, 0},
               {Body("Static"),
                Box({2, 0.2f}),
                {{"type", "Animator"}},
                {{"type", "ButtonPhysic"}, {"colour", "Green"}}},
               {Node("Zone", {0, 0.6f}, {Box({2, 1}, true)})}),
          door("Green door", "Green", 5), door("Red door", "Red", 7), Ball("A", {-0.5f, 0.6f}),
          Ball("B", {0.5f, 0.6f}),
          Node("Shard", {0.5f, -0.2f},
               {Body("Dynamic", 0),
                {{"type", "CircleCollider"}, {"radius", 0.25}, {"isTrigger", true}}})});
    auto& button = Get<ButtonPhysic>("Button");
    EXPECT_EQ(button.doors.size(), 1u);
    ClearSounds();
    Run(0.1);
    EXPECT_EQ(button.countOfContacts, 2);
    EXPECT_EQ(State("Button"), 1);
    EXPECT_EQ(State("Green door"), 1);
    EXPECT_FALSE(Obj("Green door").GetComponent<wk::Collider>()->inWorld());
    EXPECT_EQ(State("Red door"), 0);
    EXPECT_TRUE(Obj("Red door").GetComponent<wk::Collider>()->inWorld());

    // The button writes its doors every frame, not only when it changes.
    Get<DoorPhysic>("Green door").SetState(0);
    engine.Frame();
    EXPECT_EQ(State("Green door"), 1);

    Get<wk::Body>("A").SetPosition({0, 10});
    Run(0.1);
    EXPECT_EQ(button.countOfContacts, 1);
    EXPECT_EQ(State("Green door"), 1);

    Obj("B").SetActive(false);  // tapped away, say
    Run(0.1);
    EXPECT_EQ(button.countOfContacts, 0);
    EXPECT_EQ(State("Button"), 0);
    EXPECT_EQ(State("Green door"), 0);
    EXPECT_TRUE(Obj("Green door").GetComponent<wk::Collider>()->inWorld());
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"physic_button_1", "physic_button_2"}));

    // A door is also driven by name, as an animation event or bound event would.
    wk::CallOperation(Obj("Red door"), "SetState", 1);
    EXPECT_EQ(State("Red door"), 1);
    EXPECT_FALSE(Obj("Red door").GetComponent<wk::Collider>()->inWorld());
}

TEST_F(Hazards, ElectricBallStopsWhereItStrikesTheClock) {
    auto ball = [](const std::string& name, float x) {
        return Node(name, {x, 1}, {Body(), Circle(0.25f), {{"type", "ElectricityBall"}}}, {},
                    "electricity");
    };
    // The tag that counts is that of the struck body's object.
    Load({Node("Clock", {0, 0}, {Body("Static")}, {Node("Face", {0, 0}, {Box({1, 0.5f})})},
               "alarmy"),
          Node("Floor", {3, 0}, {Box({1, 0.5f})}), ball("Ball", 0), ball("Other", 3)});
    Run(1);
    EXPECT_EQ(Get<wk::Body>("Ball").kind(), wk::BodyKind::Static);
    EXPECT_EQ(Get<wk::Body>("Other").kind(), wk::BodyKind::Dynamic);
}

}  // namespace
