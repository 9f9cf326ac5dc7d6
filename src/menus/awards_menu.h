#pragma once
// The awards screen and its parts: the list of every achievement with a locked or unlocked look,
// the new-award marker on the main menu's awards button, and the pair of buttons that offers a
// sign-in to the games service until the player is signed in.
//
//   {"type": "AwardsMenu"}
//   {"type": "AwardInMenu", "name": "./Name", "description": "./Text", "awardIcon": "./Icon",
//    "awardIcon_Lock": "./Lock", "icon_colour": "./Disc", "active": [r, g, b, a],
//    "inactive": [r, g, b, a]}   the row's achievement number is the digits of its name
//   {"type": "AwardsButton", "signIn": "./BT_SignIn", "awards": "./BT_Achievements"}
//   {"type": "BT_Award", "newItem": "./New"}
#include "menus/menu.h"
#include "platform/core/object.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

class AwardsMenu : public Menu {
  public:
    static void Describe(wk::TypeBuilder<AwardsMenu>& t);
    void Show() override;
    void BT_Close();
};

class AwardInMenu : public wk::Component {
  public:
    wk::Handle<wk::Text> name;
    wk::Handle<wk::Text> description;
    wk::Handle<wk::Image> awardIcon;
    wk::Handle<wk::GameObject> awardIcon_Lock;
    wk::Handle<wk::Image> icon_colour;
    wk::Color active{1, 0.85f, 0.3f, 1};
    wk::Color inactive{0.55f, 0.55f, 0.6f, 1};
    int numberOfLevel = 0;

    static void Describe(wk::TypeBuilder<AwardInMenu>& t);
    void Awake() override;
    void OnEnable() override;
};

class AwardsButton : public wk::Component {
  public:
    wk::Handle<wk::GameObject> signIn;
    wk::Handle<wk::GameObject> awards;

    static void Describe(wk::TypeBuilder<AwardsButton>& t);
    void Update() override;
};

class BT_Award : public wk::Component {
  public:
    wk::Handle<wk::GameObject> newItem;

    static void Describe(wk::TypeBuilder<BT_Award>& t);
    void Update() override;
};
