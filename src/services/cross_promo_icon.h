#pragma once
// The small promotion icon: its games, pictures and frame colours come from the publisher's feed
// (the `crossPromotion.feedAddress` setting), rotating through the feed's list for this game on
// every showing ("count") or after `adsDelay` seconds ("time"). Shown only once the feed switches
// it on and a picture has arrived; a feed or picture that fails leaves it hidden, logged.
//
//   {"type": "CrossPromo_Icon", "game_id": "wakeupcall", "crossPromo": "./Icon",
//    "gameIcon": "./Icon/Picture", "outlineColor": "./Icon/Frame", "buttonColor": "./Icon",
//    "typeOfAds": "count", "isShowAfterTutorial": true, "verbose": false}
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/clock.h"
#include "platform/core/handle.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"
#include "platform/ui/image.h"
#include "services/cross_promo.h"
#include "services/cross_promo_loader.h"

class CrossPromo_Icon : public wk::Component {
  public:
    static constexpr const char* kGameCountKey = "cross_promo_game_count";

    bool verbose = false;
    std::string game_id;
    bool isShowAfterTutorial = false;
    wk::Handle<wk::GameObject> crossPromo;
    crosspromo::TypeOfAds typeOfAds = crosspromo::TypeOfAds::count;
    int adsDelay = 60;
    wk::Handle<wk::Image> gameIcon;
    wk::Handle<wk::Image> outlineColor;
    wk::Handle<wk::Image> buttonColor;
    std::string device = "android";
    std::shared_ptr<SDL_Surface> nativeAdSprite;
    std::string link;
    bool nativeAdIsLoaded = false;
    nlohmann::json itemData;
    std::string isEnable = "0";
    bool ignore = false;
    wk::DateTime startTime;
    int timerCount = 0;

    static void Describe(wk::TypeBuilder<CrossPromo_Icon>& t);
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;

    void BT_Click();
    bool IsLevelCorrect() const;

  private:
    crosspromo::FeedLog feedLog_{"[CROSSPROMO] ", "the local list serves"};

    void ResetTimer();
    void CheckGame();
    void Say(const std::string& line) const;
    wk::Routine LoadMainJSON();
    wk::Routine getGameData();
};
