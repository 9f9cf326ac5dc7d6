#pragma once
// The consent screen, shown over the main menu until the player accepts. Laid out hidden: the
// registry leaves it as it is, and every showing of the main menu asks it to show.
//
//   {"type": "GDPRMenu"}
//
// Buttons (direct children): BT_Ok, BT_Terms and BT_Privacy (the publisher's pages).
#include "menus/menu.h"

class GDPRMenu : public Menu {
  public:
    static constexpr const char* kConsentKey = "gdpr";
    static constexpr const char* kBootupPromoKey = "bootup_promo";

    static void Describe(wk::TypeBuilder<GDPRMenu>& t);

    // Shows only while consent is not given; until then every showing also holds back the
    // boot-up promotion by resetting its launch counter.
    void Show() override;
    void BT_Ok();
    void BT_Terms();
    void BT_Privacy();
};
