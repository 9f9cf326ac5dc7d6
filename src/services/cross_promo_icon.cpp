/*
 * Drives the icon with two routines: LoadMainJSON stores the feed and its switch, and getGameData
 * picks a game from it, tints the frame and downloads the picture. OnEnable goes through
 * CheckGame, which decides whether a new game is due. The routines leave their results in shared
 * fields (itemData, isEnable, link, nativeAdIsLoaded), from which Update shows or hides the icon
 * and BT_Click builds the store address.
 */
#include "services/cross_promo_icon.h"

#include <SDL.h>

#include "flow/game_manager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/device/device.h"
#include "platform/net/html_colour.h"
#include "platform/net/loggable_address.h"
#include "platform/sdk/services.h"
#include "services/cross_promo_feed.h"
#include "services/cross_promo_loader.h"
#include "services/links_manager.h"

void CrossPromo_Icon::Describe(wk::TypeBuilder<CrossPromo_Icon>& t) {
    t.Setting("verbose", &CrossPromo_Icon::verbose)
        .Setting("game_id", &CrossPromo_Icon::game_id)
        .Setting("isShowAfterTutorial", &CrossPromo_Icon::isShowAfterTutorial)
        .Setting("crossPromo", &CrossPromo_Icon::crossPromo)
        .Setting("typeOfAds", &CrossPromo_Icon::typeOfAds)
        .Setting("adsDelay", &CrossPromo_Icon::adsDelay)
        .Setting("gameIcon", &CrossPromo_Icon::gameIcon)
        .Setting("outlineColor", &CrossPromo_Icon::outlineColor)
        .Setting("buttonColor", &CrossPromo_Icon::buttonColor)
        .Op("BT_Click", &CrossPromo_Icon::BT_Click);
}

void CrossPromo_Icon::Say(const std::string& line) const {
    if (verbose) wk::Log::Write("[CROSSPROMO] " + crosspromo::ForLog(line));
}

void CrossPromo_Icon::Awake() {
    ResetTimer();
}

// Clears nativeAdIsLoaded so that Update hides the old picture, and sets startTime to the moment
// the next game is due, not to the present.
void CrossPromo_Icon::ResetTimer() {
    ++timerCount;
    Say("Reset Timer");
    nativeAdIsLoaded = false;
    startTime = engine().clock().WallNow().AddSeconds(adsDelay);
}

void CrossPromo_Icon::OnEnable() {
    CheckGame();
}

void CrossPromo_Icon::Start() {
    Say("cross promo is inited");
    StartRoutine(LoadMainJSON());
}

wk::Routine CrossPromo_Icon::LoadMainJSON() {
    auto feed = crosspromo::FetchFeed(engine(), feedLog_);
    if (!feed) co_return;
    co_await wk::WaitFor(feed);
    if (auto parsed = crosspromo::ReadFeed(*feed, feedLog_)) {
        itemData = std::move(*parsed);
        // Only "1" switches the icon on; a longer value need not be kept whole for the log.
        isEnable = crosspromo::GameText(itemData, game_id, "cross_promo", "enable").substr(0, 32);
    }
}

void CrossPromo_Icon::CheckGame() {
    Say("Checking if should load new game");
    if (typeOfAds == crosspromo::TypeOfAds::time) {
        // With adsDelay 60, an icon enabled 45 s after the reset has 15 s left and keeps its game;
        // at 60 s the difference is 0 and a new one is loaded.
        if (startTime.SecondsSince(engine().clock().WallNow()) <= 0) {
            ResetTimer();
            StartRoutine(getGameData());
        } else {
            // Awake leaves timerCount at 1 and getGameData raises it once past its switch and
            // level checks, so until then a showing tries again without waiting for the timer.
            if (timerCount <= 1) StartRoutine(getGameData());
            Say("Timer is stil working ");
        }
        return;
    }
    nativeAdIsLoaded = false;
    StartRoutine(getGameData());
}

// With isShowAfterTutorial set, stage 1 up to level 7 is held back: 1/7 fails, 1/8 and 2/1 pass.
// Without a GameManager the answer is true.
bool CrossPromo_Icon::IsLevelCorrect() const {
    if (!isShowAfterTutorial) return true;
    const GameManager* gm = GameManager::instance.get();
    return !gm || gm->currentStage != 1 || gm->currentLevel > 7;
}

wk::Routine CrossPromo_Icon::getGameData() {
    if (ignore) co_return;
    if (isEnable != "1" || !IsLevelCorrect()) {
        Say("Will not load [isEnable == " + isEnable + " && IsLevelCorrect() " +
            (IsLevelCorrect() ? "True" : "False") + "]");
        StartRoutine(LoadMainJSON());
        co_return;
    }
    ++timerCount;
    Say("loading new game");
    const nlohmann::json& list = crosspromo::GameList(itemData, game_id, "cross_promo");
    // Made signed before the subtraction: an empty list then logs -1, where the unsigned count
    // would wrap.
    Say("games in promo - " +
        std::to_string(static_cast<long long>(crosspromo::ListCount(list)) - 1));
    const crosspromo::Choice choice =
        crosspromo::Choose(list, engine().prefs(), kGameCountKey, game_id,
                           [&](const std::string& c) { Say("Curent game to load is " + c); });
    if (choice.ignore) {
        ignore = true;
        wk::Log::Write(
            "[CROSSPROMO] nothing to promote in the feed's list for the rest of the run");
    }
    if (ignore || choice.candidate.empty()) co_return;
    const crosspromo::FeedGame game =
        crosspromo::ReadGame(itemData, choice.candidate, "image_icon");
    // Choose has already stored the next position, so a bad entry costs this showing only and does
    // not block the rotation.
    if (!game.error.empty()) {
        wk::Log::Write("[CROSSPROMO] skipped " + game.error);
        co_return;
    }
    auto picture = wk::Services::Of(engine()).http().GetPicture(game.picture);
    link = game.id;
    Say("image - " + wk::LoggableAddress(game.picture));
    Say("link - " + link);
    Say("color - " + game.frameColor);
    // The feed gives the colour without '#': FF8000 becomes about 1, 0.5, 0. Text that does not
    // parse leaves both tints as they were.
    if (wk::Rgba c; wk::ParseHtmlColour("#" + game.frameColor, c)) {
        const wk::Color tint{c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f};
        if (buttonColor) buttonColor->color = tint;
        if (outlineColor) outlineColor->color = tint;
    }
    // A reload may replace itemData during this wait, so nothing after it may use itemData or the
    // list reference into it.
    co_await wk::WaitFor(picture);
    if (auto surface = crosspromo::TakePicture(*picture, feedLog_)) {
        // SetPicture has to come before the move, which empties surface. The loaded flag is set
        // last because Update shows the icon on it.
        if (gameIcon) gameIcon->SetPicture(surface);
        nativeAdSprite = std::move(surface);
        nativeAdIsLoaded = true;
    }
}

void CrossPromo_Icon::Update() {
    if (!GameManager::instance || !crossPromo) return;
    const bool show = isEnable == "1" && nativeAdIsLoaded && IsLevelCorrect();
    if (crossPromo->activeSelf() != show) crossPromo->SetActive(show);
}

void CrossPromo_Icon::BT_Click() {
    const std::string address = crosspromo::StoreLink(crosspromo::LinkSource::Icon, link, game_id);
    if (LinksManager* links = LinksManager::instance.get())
        links->OpenLink(address);
    else
        wk::Device::ThisThread().OpenAddress(address);
}

WK_COMPONENT(CrossPromo_Icon)
