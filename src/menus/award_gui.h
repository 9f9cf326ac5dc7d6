#pragma once
// The award pop-up: a banner with the achievement's icon, a title and its name, shown over menus
// and play alike. An announcement that arrives while one is on screen waits, retrying once a
// second of real time, so unlocks in quick succession appear one after another, also while game
// time stands still. Its animator's "state" is 1 while shown; the show clip ends in Hide.
//
//   {"type": "AwardGUI", "icon": "./Icon", "awardName": "./Title",
//    "awardDescription": "./Name"}
#include <string>

#include "platform/anim/animator.h"
#include "platform/core/handle.h"
#include "platform/core/registry.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

class AwardGUI : public wk::Component {
  public:
    // 1 after any announcement until the awards screen is opened: the awards button's marker.
    static constexpr const char* kNewItemKey = "newItem";

    wk::Handle<wk::Image> icon;
    wk::Handle<wk::Text> awardName;
    wk::Handle<wk::Text> awardDescription;
    wk::Handle<wk::Animator> ani;

    static void Describe(wk::TypeBuilder<AwardGUI>& t);
    void Awake() override;

    void ShowAward(const std::string& name, const std::string& description,
                   const std::string& picture);
    void Hide();
    bool Showing() const;

  private:
    wk::Routine c_ShowAward(std::string name, std::string description, std::string picture);
};
