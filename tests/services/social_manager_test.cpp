// Achievement steps in the preference store: counting, unlocking once, the restore at launch,
// the platform mode that counts nothing, and the count and its unlock mark landing together.
#include "services/social_manager.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "menus/award_gui.h"
#include "menus/menu_manager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;

struct Step {
    std::string name;
    int steps;
};

// The shipped achievements object with a table of the test's own, and a registry holding its
// pop-up, on a store file of the test's.
class Achievements : public ::testing::Test {
  protected:
    void Start(const std::vector<Step>& table, bool local = true,
               const std::map<std::string, int>& stored = {}) {
        engine.prefs().Close();
        {
            wk::Prefs before(File());
            for (auto& [k, v] : stored) before.SetInt(k, v);
        }
        engine.prefs().Open(File());
        json entries = json::array();
        for (const Step& s : table)
            entries.push_back({{"Name", s.name},
                               {"localName", s.name + " name"},
                               {"localImage", "award_fan"},
                               {"countOfSteps", s.steps}});
        json scene = {
            {"objects",
             {{{"name", "MenuManager"},
               {"components", {{{"type", "MenuManager"}, {"awardGUI", "Social/Canvas/AwardGUI"}}}}},
              {{"prefab", "Service_Social"},
               {"name", "Social"},
               {"overrides",
                {{"SocialManager",
                  {{"achievements", entries}, {"isLocal", local}, {"isLocalised", false}}}}}}}}};
        engine.LoadSceneFromJson("Main", scene, "test.json", wk::LoadMode::Single);
        engine.Frame();
    }
    ~Achievements() override { engine.prefs().Close(); }

    // Each Start of a test on a fresh file.
    std::filesystem::path File() const { return dir / ("prefs" + std::to_string(run) + ".db"); }
    SocialManager& Social() { return *SocialManager::instance; }
    AwardGUI& Popup() { return *MenuManager::instance->awardGUI; }
    // What the file holds, read by a store of its own.
    std::map<std::string, int> OnDisk() {
        engine.prefs().Close();
        std::map<std::string, int> out;
        {
            wk::Prefs disk(File());
            for (const std::string& k : disk.Keys()) out[k] = disk.GetInt(k);
        }
        engine.prefs().Open(File());
        return out;
    }

    wk::Log::Quiet quiet;
    testsupport::TempDir dir;
    wk::Engine engine;
    int run = 0;
};

TEST_F(Achievements, StepsCountUntilTheEntryOpensAndThenStop) {
    struct Case {
        const char* what;
        std::vector<Step> table;
        std::map<std::string, int> stored;
        std::vector<std::string> reports;
        bool local;
        std::map<std::string, int> want;  // the file afterwards
        std::vector<bool> open;
    };
    const std::vector<Case> cases = {
        {"one step opens at the first report; later ones change nothing",
         {{"Fan", 1}},
         {},
         {"Fan", "Fan", "Fan"},
         true,
         {{"Fan", 1}, {"newItem", 1}},
         {true}},
        {"short of the count stays locked",
         {{"Fan", 3}},
         {},
         {"Fan", "Fan"},
         true,
         {{"Fan", 2}},
         {false}},
        {"the step that reaches the count opens it",
         {{"Fan", 3}},
         {},
         {"Fan", "Fan", "Fan", "Fan"},
         true,
         {{"Fan", 3}, {"newItem", 1}},
         {true}},
        {"a stored count at the count opens at launch without an announcement",
         {{"Fan", 3}},
         {{"Fan", 3}},
         {"Fan"},
         true,
         {{"Fan", 3}},
         {true}},
        {"a report counts once for every entry of its name",
         {{"Fan", 2}, {"Fan", 5}},
         {},
         {"Fan", "Fan"},
         true,
         {{"Fan", 4}, {"newItem", 1}},
         {true, false}},
        {"only the reported name counts; unknown names write nothing",
         {{"Fan", 1}, {"Sand", 2}},
         {},
         {"Sand", "Nobody"},
         true,
         {{"Sand", 1}},
         {false, false}},
        {"the platform mode counts nothing and announces nothing",
         {{"Fan", 1}},
         {},
         {"Fan", "Fan"},
         false,
         {},
         {false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++run;
        Start(c.table, c.local, c.stored);
        for (const std::string& r : c.reports) Social().ReportAchievemnt(r);
        EXPECT_EQ(OnDisk(), c.want);
        std::vector<bool> open;
        for (auto& e : Social().achievements) open.push_back(e.isOpen);
        EXPECT_EQ(open, c.open);
        engine.RunFor(0.1);
        EXPECT_EQ(Popup().Showing(), c.want.count("newItem") == 1);
    }
}

TEST_F(Achievements, TheCountAndItsUnlockMarkLandTogetherOrNotAtAll) {
    // The file refuses the "new award" mark (a constraint of its table), as a full disk would
    // refuse the second of two separate writes.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value, "
                           "CHECK(key <> 'newItem')) WITHOUT ROWID",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    {
        wk::Prefs make(File());
        make.SetInt("other", 1);
    }

    Start({{"Fan", 2}});
    Social().ReportAchievemnt("Fan");  // a count alone goes through
    EXPECT_EQ(OnDisk(), (std::map<std::string, int>{{"other", 1}, {"Fan", 1}}));
    Social().ReportAchievemnt("Fan");  // the unlocking step needs both rows
    EXPECT_EQ(OnDisk(), (std::map<std::string, int>{{"other", 1}, {"Fan", 1}}));
    EXPECT_EQ(engine.prefs().GetInt("Fan"), 1);
    EXPECT_FALSE(Social().achievements[0].isOpen);  // so the next report tries again
}

TEST_F(Achievements, LookupsByNumberNameAndServiceId) {
    Start({{"Fan", 1}, {"Sand", 1}, {"Fan", 2}});
    Social().achievements[0].ID_android = "id-a";
    Social().achievements[2].ID_android = "id-a";
    EXPECT_EQ(Social().getAchievementByNumber(2), &Social().achievements[1]);
    EXPECT_EQ(Social().getAchievementByNumber(0), nullptr);
    EXPECT_EQ(Social().getAchievementByNumber(4), nullptr);
    EXPECT_EQ(Social().getAchievementByName("Fan"), &Social().achievements[2]);  // the last
    EXPECT_EQ(Social().getAchievementData("id-a"), &Social().achievements[0]);   // the first
    EXPECT_EQ(Social().getAchievementByName("Nobody"), nullptr);
}

}  // namespace
