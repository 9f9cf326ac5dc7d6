// The cross-promotion feed as the icon and the boot-up panel read it once it has arrived: the
// parse, the on switches, several rotations of each list against a preference store, each chosen
// game's checks, its frame colour, and the store links a tap would open. Pictures are not
// fetched: the addresses are the input's, and a fuzzer must not reach the network.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/log.h"
#include "platform/device/open_address.h"
#include "platform/net/html_colour.h"
#include "platform/net/loggable_address.h"
#include "platform/prefs/prefs.h"
#include "services/cross_promo_bootup.h"
#include "services/cross_promo_feed.h"
#include "services/cross_promo_icon.h"
#include "services/cross_promo_loader.h"
#include "support/scratch_home.h"

namespace {

const std::string kOwnGame = "wakeupcall";  // the scenes' game_id
constexpr int kRotations = 4;

struct ListUse {
    const char* section;  // nullptr: the publisher-wide list
    const char* prefKey;
    const char* pictureField;
};

void CheckLinks(const crosspromo::FeedGame& game) {
    for (crosspromo::LinkSource source :
         {crosspromo::LinkSource::Menu, crosspromo::LinkSource::Icon,
          crosspromo::LinkSource::BootUp}) {
        const std::string link = crosspromo::StoreLink(source, game.id, kOwnGame);
        // A game that passed its checks opens on every path.
        if (!wk::CheckAddress(link).empty()) std::abort();
        std::string why;
        const std::string page = wk::StorePageFor(link, why);
        if (page.empty() || !wk::CheckAddress(page).empty()) std::abort();
    }
    if (!wk::CheckAddress(game.picture).empty()) std::abort();
    (void)wk::LoggableAddress(game.picture);
    wk::Rgba colour;
    (void)wk::ParseHtmlColour("#" + game.frameColor, colour);
}

void Rotate(const nlohmann::json& feed, const ListUse& use, wk::Prefs& prefs) {
    const nlohmann::json& list = use.section ? crosspromo::GameList(feed, kOwnGame, use.section)
                                             : crosspromo::PublisherList(feed);
    const std::size_t n = crosspromo::ListCount(list);
    for (int i = 0; i < kRotations; ++i) {
        const crosspromo::Choice choice = crosspromo::Choose(
            list, prefs, use.prefKey, kOwnGame,
            [](const std::string& c) { (void)crosspromo::ForLog("Curent game to load is " + c); });
        if (choice.ignore) return;
        // The next position stays inside the list.
        const int next = prefs.GetInt(use.prefKey);
        if (next < 2 || std::size_t(next) > n) std::abort();
        if (choice.candidate.empty()) continue;
        const crosspromo::FeedGame game =
            crosspromo::ReadGame(feed, choice.candidate, use.pictureField);
        if (game.error.empty()) CheckLinks(game);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::ScratchHome::Get();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    crosspromo::FeedLog log{"[CROSSPROMO] ", "the local list serves"};
    std::optional<nlohmann::json> feed = crosspromo::ParseFeed(text, log);
    if (!feed) return 0;
    if (!feed->is_object()) std::abort();

    wk::Prefs prefs;  // memory only, fresh for every input
    (void)crosspromo::GameText(*feed, kOwnGame, "cross_promo", "enable").substr(0, 32);
    Rotate(*feed, {"cross_promo", CrossPromo_Icon::kGameCountKey, "image_icon"}, prefs);
    const std::string bootUp = crosspromo::GameText(*feed, kOwnGame, "bootup_promo", "enable");
    if (bootUp == "1") {
        Rotate(*feed, {"bootup_promo", CrossPromo_BootUp::kOwnListKey, "image_landscape"}, prefs);
        Rotate(*feed, {"bootup_promo", CrossPromo_BootUp::kOwnListKey, "image_portrait"}, prefs);
    } else if (bootUp == "2") {
        Rotate(*feed, {nullptr, CrossPromo_BootUp::kMainListKey, "image_landscape"}, prefs);
    }
    return 0;
}
