#pragma once
// The promotion button of the menus: rotates through the publisher's games listed in the scene,
// on every showing ("count") or once `adsDelay` seconds have passed ("time"), and opens the shown
// game's store page. Hidden on the first seven levels of stage 1.
//
//   {"type": "CrossPromo", "crossPromo": "./Button", "gameName": "./Caption",
//    "gameName_text": "./Caption", "gameIcon": "./Icon", "outlineColor": "./Outline",
//    "buttonColor": "./Button", "currentGameName": "wakeupcall", "skipGameID": 0,
//    "games": [{"isNameEnable": true, "name": "Counting Sheep", "id_ios": "",
//               "id_android": "com.nolvary.countingsheep", "image": "promo_counting_sheep",
//               "color": "#FFFFFF"}]}
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/codec.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

struct GamesMap {
    struct GamesEntry {
        bool isNameEnable = false;
        std::string name;
        std::string id_ios;
        std::string id_android;
        std::string image;
        wk::Color color;

        static void Describe(wk::FieldSet<GamesEntry>& f) {
            f.Field("isNameEnable", &GamesEntry::isNameEnable)
                .Field("name", &GamesEntry::name)
                .Field("id_ios", &GamesEntry::id_ios)
                .Field("id_android", &GamesEntry::id_android)
                .Field("image", &GamesEntry::image)
                .Field("color", &GamesEntry::color);
        }
    };
};

namespace crosspromo {
enum class TypeOfAds { count = 0, time = 1 };
}
WK_ENUM_NAMES(crosspromo::TypeOfAds, "count", "time");

class CrossPromo : public wk::Component {
  public:
    static constexpr const char* kGameKey = "cross_promo_game";

    wk::Handle<wk::GameObject> crossPromo;
    crosspromo::TypeOfAds typeOfAds = crosspromo::TypeOfAds::count;
    int adsDelay = 30;
    wk::Handle<wk::GameObject> gameName;
    wk::Handle<wk::Text> gameName_text;
    wk::Handle<wk::Image> gameIcon;
    wk::Handle<wk::Image> outlineColor;
    wk::Handle<wk::Image> buttonColor;
    std::string link;
    std::string currentGameName;
    int skipGameID = 0;
    std::vector<GamesMap::GamesEntry> games;
    wk::DateTime startTime;

    static void Describe(wk::TypeBuilder<CrossPromo>& t);
    void Awake() override;
    void OnEnable() override;

    void BT_Click();

  private:
    void ResetTimer();
    int PickIndex();
};
