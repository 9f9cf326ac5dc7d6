/*
 * Picks one entry of the scene's game list at each enabling and dresses the button with it. The
 * position is kept in the preferences, so the rotation goes on across runs. OnEnable also leaves
 * the chosen store id in link, which BT_Click later turns into an address.
 */
#include "services/cross_promo.h"

#include "flow/game_manager.h"
#include "platform/core/engine.h"
#include "platform/device/device.h"
#include "platform/prefs/prefs.h"
#include "services/cross_promo_feed.h"

void CrossPromo::Describe(wk::TypeBuilder<CrossPromo>& t) {
    t.Setting("crossPromo", &CrossPromo::crossPromo)
        .Setting("typeOfAds", &CrossPromo::typeOfAds)
        .Setting("adsDelay", &CrossPromo::adsDelay)
        .Setting("gameName", &CrossPromo::gameName)
        .Setting("gameName_text", &CrossPromo::gameName_text)
        .Setting("gameIcon", &CrossPromo::gameIcon)
        .Setting("outlineColor", &CrossPromo::outlineColor)
        .Setting("buttonColor", &CrossPromo::buttonColor)
        .Setting("currentGameName", &CrossPromo::currentGameName)
        .Setting("skipGameID", &CrossPromo::skipGameID)
        .Setting("games", &CrossPromo::games)
        .Op("BT_Click", &CrossPromo::BT_Click);
}

void CrossPromo::Awake() {
    ResetTimer();
}

void CrossPromo::ResetTimer() {
    // startTime holds the moment the delay ends; PickIndex compares it with the wall clock.
    startTime = engine().clock().WallNow().AddSeconds(adsDelay);
}

int CrossPromo::PickIndex() {
    wk::Prefs& prefs = engine().prefs();
    const int n = static_cast<int>(games.size());
    int a = prefs.GetInt(kGameKey);
    // A stored index past the list (the list got shorter) starts again at 0, before the skip,
    // so that this game itself is never what the restart lands on.
    if (a >= n || a < 0) a = 0;
    if (a == skipGameID && ++a >= n) a = 0;
    // Keeps the position for next time. In count mode with 3 games and skipGameID 0, a stored 2
    // shows game 2 and stores 0; the next showing steps over 0 to 1 and stores 2.
    const auto store = [&] { prefs.SetInt(kGameKey, a + 1 == n ? 0 : a + 1); };
    if (typeOfAds == crosspromo::TypeOfAds::count) {
        store();
    } else if (startTime.SecondsSince(engine().clock().WallNow()) <= 0) {
        // The showing that finds the deadline passed still returns the old game; the new one
        // appears from the next showing.
        store();
        ResetTimer();
    }
    return a;
}

void CrossPromo::OnEnable() {
    // An empty list has no index to pick, and the widgets keep what they had.
    if (games.empty()) return;
    const GamesMap::GamesEntry& g = games[static_cast<std::size_t>(PickIndex())];
    if (gameName) gameName->SetActive(g.isNameEnable);
    if (gameName_text) gameName_text->text = g.name;
    if (gameIcon) gameIcon->sprite = g.image;
    link = g.id_android;
    if (outlineColor) outlineColor->color = g.color;
    if (buttonColor) buttonColor->color = g.color;
    if (GameManager* gm = GameManager::instance.get(); gm && crossPromo)
        crossPromo->SetActive(gm->currentStage != 1 || gm->currentLevel > 7);
}

void CrossPromo::BT_Click() {
    wk::Device::ThisThread().OpenAddress(
        crosspromo::StoreLink(crosspromo::LinkSource::Menu, link, currentGameName));
}

WK_COMPONENT(CrossPromo)
