#pragma once
// The large promotion panel after start-up. The first two starts after the player accepted the
// consent screen only count (the consent screen sets the counter back to 0); from the third on,
// each start downloads the feed, picks the next game of this game's list (mode "1") or of the
// publisher-wide list (mode "2") and shows its landscape or portrait picture once it arrives.
//
//   {"type": "CrossPromo_BootUp", "game_id": "wakeupcall", "orientation": "Landscape",
//    "crossPromo": "./Panel/Picture", "icon": "./Panel/Picture", "panel": "./Panel", "verbose":
//    false}
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/codec.h"
#include "platform/core/handle.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"
#include "platform/ui/image.h"
#include "services/cross_promo_loader.h"

namespace crosspromo {
enum class Orientation { Landscape = 0, Portrait = 1 };
}
WK_ENUM_NAMES(crosspromo::Orientation, "Landscape", "Portrait");

class CrossPromo_BootUp : public wk::Component {
  public:
    static constexpr const char* kLaunchKey = "bootup_promo";
    static constexpr const char* kOwnListKey = "big_promo_game_count";
    static constexpr const char* kMainListKey = "main_promo_game_count";

    bool verbose = false;
    crosspromo::Orientation orientation = crosspromo::Orientation::Landscape;
    wk::Handle<wk::GameObject> crossPromo;
    wk::Handle<wk::Image> icon;
    wk::Handle<wk::GameObject> panel;
    std::string link;
    std::string game_id;
    std::string device = "android";
    std::shared_ptr<SDL_Surface> nativeAdSprite;
    bool nativeAdIsLoaded = false;
    nlohmann::json itemData;
    bool ignore = false;

    static void Describe(wk::TypeBuilder<CrossPromo_BootUp>& t);
    void Start() override;
    void Update() override;

    void BT_Click();
    // Hides `panel`, the frame around `crossPromo` (hiding `crossPromo` itself would be undone by
    // the next frame).
    void BT_Close();

  private:
    crosspromo::FeedLog feedLog_{"[BOOTUPPROMO] ", "no boot-up promotion this run"};

    void Say(const std::string& line) const;
    wk::Routine LoadMainJSON();
};
