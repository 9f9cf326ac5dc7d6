/*
 * Loads one promotion picture per start in a routine and shows it when it is ready. Start counts
 * launches and then begins LoadMainJSON, which fetches the feed, chooses a game, checks its entry
 * and waits for its picture. A step that fails ends the routine with nativeAdIsLoaded still false,
 * and Update keeps crossPromo hidden for as long as that holds.
 */
#include "services/cross_promo_bootup.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/device/device.h"
#include "platform/net/loggable_address.h"
#include "platform/prefs/prefs.h"
#include "platform/sdk/services.h"
#include "services/cross_promo_feed.h"
#include "services/cross_promo_loader.h"
#include "services/links_manager.h"
#include "sound/sound_manager.h"

void CrossPromo_BootUp::Describe(wk::TypeBuilder<CrossPromo_BootUp>& t) {
    t.Setting("verbose", &CrossPromo_BootUp::verbose)
        .Setting("orientation", &CrossPromo_BootUp::orientation)
        .Setting("crossPromo", &CrossPromo_BootUp::crossPromo)
        .Setting("icon", &CrossPromo_BootUp::icon)
        .Setting("game_id", &CrossPromo_BootUp::game_id)
        .Setting("panel", &CrossPromo_BootUp::panel)
        .Op("BT_Click", &CrossPromo_BootUp::BT_Click)
        .Op("BT_Close", &CrossPromo_BootUp::BT_Close);
}

void CrossPromo_BootUp::Say(const std::string& line) const {
    if (verbose) wk::Log::Write("[BOOTUPPROMO] " + crosspromo::ForLog(line));
}

void CrossPromo_BootUp::Start() {
    Say(std::string("Orientation ") +
        (orientation == crosspromo::Orientation::Portrait ? "Portrait" : "Landscape"));
    wk::Prefs& prefs = engine().prefs();
    int a = prefs.GetInt(kLaunchKey);
    // A stored 0 becomes 1 and 1 becomes 2; from then on 2 stays and the load goes ahead.
    if (a <= 1) {
        ++a;
        Say("Should not load textures - " + std::to_string(a));
        prefs.SetInt(kLaunchKey, a);
        return;
    }
    Say("Should load textures");
    StartRoutine(LoadMainJSON());
}

wk::Routine CrossPromo_BootUp::LoadMainJSON() {
    auto feed = crosspromo::FetchFeed(engine(), feedLog_);
    if (!feed) co_return;
    co_await wk::WaitFor(feed);
    auto parsed = crosspromo::ReadFeed(*feed, feedLog_);
    feed.reset();
    if (!parsed) co_return;
    itemData = std::move(*parsed);
    const std::string mode = crosspromo::GameText(itemData, game_id, "bootup_promo", "enable");
    // The list is reached by pointer and not copied, so itemData must stay unchanged until Choose
    // has read it.
    const nlohmann::json* list = nullptr;
    const char* key = nullptr;
    if (mode == "1") {
        Say("bootup promo is enabled");
        list = &crosspromo::GameList(itemData, game_id, "bootup_promo");
        // Entry 0 of the list is not a game, hence the 1 taken off; the signed cast makes an empty
        // list log -1 and not a huge number.
        Say("games in promo - " +
            std::to_string(static_cast<long long>(crosspromo::ListCount(*list)) - 1));
        key = kOwnListKey;
    } else if (mode == "2") {
        list = &crosspromo::PublisherList(itemData);
        key = kMainListKey;
    } else {
        co_return;
    }
    // Choose moves the stored position on before the entry is checked, so a game skipped below
    // does not hold up the next start.
    const crosspromo::Choice choice =
        crosspromo::Choose(*list, engine().prefs(), key, game_id,
                           [&](const std::string& c) { Say("Curent game to load is " + c); });
    if (choice.ignore) {
        ignore = true;
        wk::Log::Write(
            "[BOOTUPPROMO] nothing to promote in the feed's list for the rest of the run");
    }
    if (ignore || choice.candidate.empty()) co_return;
    const bool portrait = orientation == crosspromo::Orientation::Portrait;
    const crosspromo::FeedGame game = crosspromo::ReadGame(
        itemData, choice.candidate, portrait ? "image_portrait" : "image_landscape");
    if (!game.error.empty()) {
        wk::Log::Write("[BOOTUPPROMO] skipped " + game.error);
        co_return;
    }
    auto picture = wk::Services::Of(engine()).http().GetPicture(game.picture);
    Say("image - " + wk::LoggableAddress(game.picture));
    // Set before the wait, so the link is in place by the time Update shows the picture.
    link = game.id;
    if (mode == "1") Say("link - " + link);
    co_await wk::WaitFor(picture);
    if (auto surface = crosspromo::TakePicture(*picture, feedLog_)) {
        // The icon gets the surface first, because the move below empties it.
        if (icon) icon->SetPicture(surface);
        nativeAdSprite = std::move(surface);
        Say("image Loaded");
        nativeAdIsLoaded = true;
    }
}

void CrossPromo_BootUp::Update() {
    // Comparing first means SetActive is called only on a change.
    if (crossPromo && crossPromo->activeSelf() != nativeAdIsLoaded)
        crossPromo->SetActive(nativeAdIsLoaded);
}

void CrossPromo_BootUp::BT_Click() {
    const std::string address =
        crosspromo::StoreLink(crosspromo::LinkSource::BootUp, link, game_id);
    // A live LinksManager gets the address; without one the device opens it directly.
    if (LinksManager* links = LinksManager::instance.get())
        links->OpenLink(address);
    else
        wk::Device::ThisThread().OpenAddress(address);
}

void CrossPromo_BootUp::BT_Close() {
    SoundManager::Click();
    if (panel) panel->SetActive(false);
}

WK_COMPONENT(CrossPromo_BootUp)
