/*
 * Counts achievement steps, unlocks entries and forwards sign-in, score and screen requests to the
 * games service. isLocal decides the path of a report: through CountStep into the preferences, or
 * no further than a log line. Sign-in is asynchronous: c_Authenticate only starts it, and Update
 * polls SignedIn until it can store the sign-in mark and request the list. Callbacks given to the
 * service hold a handle instead of a raw pointer, because the component may be gone when they run.
 */
#include "services/social_manager.h"

#include <sstream>

#include "localisation/localisation_manager.h"
#include "menus/award_gui.h"
#include "menus/menu_manager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "platform/sdk/games_platform.h"

void SocialManager::Describe(wk::TypeBuilder<SocialManager>& t) {
    t.Setting("isLocal", &SocialManager::isLocal)
        .Setting("isLocalised", &SocialManager::isLocalised)
        .Setting("achievements", &SocialManager::achievements)
        .Setting("bestScore_ios", &SocialManager::bestScore_ios)
        .Setting("bestScore_android", &SocialManager::bestScore_android)
        .Setting("bestScore_amazon", &SocialManager::bestScore_amazon)
        .Setting("verbose", &SocialManager::verbose)
        .Op("ReportAchievemnt", &SocialManager::ReportAchievemnt)
        .Op("ReportDelayedAchievement", &SocialManager::ReportDelayedAchievement)
        .Op("LogIn", &SocialManager::LogIn)
        .Op("BT_Authenticate", &SocialManager::BT_Authenticate)
        .Op("i_Start", &SocialManager::i_Start)
        .Op("onProcessAuthenticationAchievements",
            &SocialManager::onProcessAuthenticationAchievements);
}

wk::GamesPlatform& SocialManager::Platform() const {
    return wk::GamesPlatform::Of(engine());
}

void SocialManager::Verbose(const std::string& line) const {
    if (verbose) wk::Log::Write(line);
}

void SocialManager::Awake() {
    instance = this;
    Verbose("Game has " + std::to_string(achievements.size()) + " achievements");
}

// In local mode isOpen is derived from the stored counter: an entry with countOfSteps 3 and a
// stored 3 starts open, and ReportAchievemnt then skips it.
void SocialManager::Start() {
    if (isLocal) {
        // Restored silently: the pop-up announced these in the run that opened them.
        for (AchievementEntry& e : achievements)
            if (engine().prefs().GetInt(e.Name) >= e.countOfSteps) e.isOpen = true;
    } else if (engine().prefs().GetInt(kGameCenterKey) == 1) {
        StartRoutine(c_Authenticate(0.1));
    }
}

void SocialManager::Update() {
    if (!_update || !Platform().SignedIn()) return;
    // Cleared before the request, so later frames do not ask again while the reply is pending; an
    // empty reply is logged and not retried.
    _update = false;
    engine().prefs().SetInt(kGameCenterKey, 1);
    Verbose("Trying to load achievements");
    wk::Handle<SocialManager> self(this);
    Platform().LoadAchievements([self](std::vector<wk::AchievementRecord> list) {
        if (!self) return;
        self->Verbose("Load achievemnts after autentificate");
        if (list.empty()) {
            self->Verbose("Error: no achievements found");
            return;
        }
        self->Verbose("Got " + std::to_string(list.size()) + " achievements");
        for (std::size_t k = 0; k < list.size(); ++k) {
            std::ostringstream percent;
            // Streaming avoids the padding std::to_string gives floating-point values: 50 rather
            // than 50.000000.
            percent << list[k].percentCompleted;
            self->Verbose(std::to_string(k + 1) + " ID: " + list[k].id + " Completed: " +
                          (list[k].completed ? "True" : "False") + " Percent: " + percent.str());
        }
    });
}

// Adds one step, with the entry's Name as the preference key. With countOfSteps 3, the first two
// reports only store 1 and 2; the third stores 3, opens the entry and shows the pop-up.
void SocialManager::CountStep(AchievementEntry& entry) {
    wk::Prefs& prefs = engine().prefs();
    // The count and the "new award" mark the pop-up writes go to the file together: a kill
    // between them would leave an unlock the awards button never marks, or a mark with no unlock.
    bool unlocked = false;
    bool saved = prefs.Batch([&] {
        int counter = prefs.GetInt(entry.Name) + 1;
        prefs.SetInt(entry.Name, counter);
        if (counter < entry.countOfSteps) return;
        // unlocked records that this call opened the entry, so a failed batch can take isOpen back
        // below. Both are set before the pop-up lookup: without menus or pop-up the unlock still
        // counts, just unannounced.
        unlocked = entry.isOpen = true;
        MenuManager* menus = MenuManager::instance.get();
        AwardGUI* popup = menus ? menus->awardGUI.get() : nullptr;
        if (!popup) return;
        std::string name =
            isLocalised ? LocalisationManager::GetValue(entry.localised_Name) : entry.localName;
        popup->ShowAward(LocalisationManager::GetValue("got_award"), name, entry.localImage);
    });
    // Neither row reached the store: the next report tries this step again.
    if (!saved && unlocked) entry.isOpen = false;
}

void SocialManager::ReportAchievemnt(const std::string& name) {
    if (!isLocal) {
        // Nothing goes to the service for a report; the id is only looked up.
        if (Platform().SignedIn())
            if (AchievementEntry* e = getAchievementByName(name); e && !e->ID_android.empty())
                Verbose("Report of " + name + " (" + e->ID_android + ") stays on the device");
        return;
    }
    // Open entries are skipped, so a counter stops at the step that unlocked its entry, and an
    // unknown name changes nothing.
    for (AchievementEntry& e : achievements)
        if (e.Name == name && !e.isOpen) CountStep(e);
}

void SocialManager::ReportDelayedAchievement(const std::string& id) {
    StartRoutine(c_ReportAchievemnt(id));
}

// Takes the text by value because the coroutine outlives the call that started it: a reference
// could dangle after the 1.5 second wait. The id is matched against Name, like any other report.
wk::Routine SocialManager::c_ReportAchievemnt(std::string id) {
    co_await wk::WaitSeconds(1.5);
    ReportAchievemnt(id);
}

void SocialManager::ReportScore(std::int64_t score, const std::string& ID_board) {
    const std::string board = ID_board.empty() ? bestScore_android : ID_board;
    wk::Handle<SocialManager> self(this);
    Platform().ReportScore(score, board, [self](bool ok) {
        if (self) self->Verbose(ok ? "successful" : "failed");
    });
}

// Does nothing without a manager. When signed out, the press only starts the sign-in, so the
// screen needs another press afterwards.
void SocialManager::BT_ShowAchievements() {
    SocialManager* m = instance.get();
    if (!m) return;
    if (m->Platform().SignedIn())
        m->Platform().ShowAchievements();
    else
        m->StartRoutine(m->c_Authenticate(0.1));
}

void SocialManager::BT_ShowLiderboard(const std::string& /*ID_board*/) {
    SocialManager* m = instance.get();
    if (!m) return;
    // As with the achievements: signed out, the press signs in and the next one shows the board.
    if (m->Platform().SignedIn())
        m->Platform().ShowLeaderboard(m->bestScore_android);
    else
        m->StartRoutine(m->c_Authenticate(0.1));
}

bool SocialManager::SignedIn() {
    SocialManager* m = instance.get();
    return m && m->Platform().SignedIn();
}

void SocialManager::LogIn() {
    StartRoutine(c_Authenticate(0.1));
}

void SocialManager::BT_Authenticate() {
    StartRoutine(c_Authenticate(0.1));
}

void SocialManager::i_Start() {
    StartRoutine(c_Authenticate(0.1));
}

void SocialManager::onProcessAuthenticationAchievements(bool success) {
    Verbose(std::string("onProcessAuthentication: ") + (success ? "True" : "False"));
    Platform().ShowAchievements();
}

// Waits, then asks for the sign-in. The result is only logged here; Update notices success through
// SignedIn, so no further call has to follow. Each call starts its own request.
wk::Routine SocialManager::c_Authenticate(double time) {
    co_await wk::WaitSeconds(time);
    Verbose("Trying to autentificate");
    wk::Handle<SocialManager> self(this);
    Platform().SignIn([self](bool ok) {
        if (self) self->Verbose(std::string("OnProcessAuthentication: ") + (ok ? "True" : "False"));
    });
}

SocialManager::AchievementEntry* SocialManager::getAchievementByNumber(int i) {
    // With 5 entries, 5 maps to index 4, while 0 and 6 give null.
    if (i < 1 || i > static_cast<int>(achievements.size())) return nullptr;
    return &achievements[static_cast<std::size_t>(i - 1)];
}

// Searches to the end, so with duplicate names the last entry wins; getAchievementData returns the
// first match instead. The pointer leads into achievements and dies if that vector reallocates.
SocialManager::AchievementEntry* SocialManager::getAchievementByName(const std::string& name) {
    AchievementEntry* found = nullptr;
    for (AchievementEntry& e : achievements)
        if (e.Name == name) found = &e;
    return found;
}

SocialManager::AchievementEntry* SocialManager::getAchievementData(const std::string& id) {
    for (AchievementEntry& e : achievements)
        if (e.ID_android == id) return &e;
    return nullptr;
}

WK_COMPONENT(SocialManager)
