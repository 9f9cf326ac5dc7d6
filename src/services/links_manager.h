#pragma once
// Opens the game's store, rating, social and policy pages, and any address handed to it (the
// cross-promotion links), through the system's opener; a failure to open is logged and play goes
// on. The first manager created is `instance`, and every operation reads its fields, whichever
// manager it is called on.
//
// The ids, pages and hosts come from the `links` section of services.json at creation, over
// whatever the scene gave (see data/config/README.md); the scene sets the rest:
//
//   {"type": "LinksManager", "moreGames": "",
//    "onFacebookEvent": [...], "onTwitterEvent": [...], "onMoreGamesEvent": [...]}
//
// A non-empty `moreGames` of any manager replaces the site address of `instance` at creation.
#include <string>

#include "platform/core/event.h"
#include "platform/core/handle.h"
#include "platform/core/registry.h"

class LinksManager : public wk::Component {
  public:
    static inline thread_local wk::Handle<LinksManager> instance;

    std::string idGame_iOS;
    std::string idGame_android;
    std::string moreGames;
    wk::Event onFacebookEvent, onTwitterEvent, onMoreGamesEvent;
    std::string urlFacebook = "https://www.facebook.com/nolvary";
    std::string urlTwitter = "https://twitter.com/nolvary";
    std::string android_urlMoreGames = "market://search?q=pub:Nolvary%20Games";
    std::string urlSite = "http://www.nolvary.com";
    // The hosts of the two stores' web pages and of the publisher's policy pages.
    std::string androidStoreHost = "play.google.com";
    std::string iosStoreHost = "apps.apple.com";
    std::string publisherHost = "www.nolvary.com";

    static void Describe(wk::TypeBuilder<LinksManager>& t);
    void Awake() override;
    void OnDestroy() override;

    void RateIt();
    void Link_Android();
    void Link_iOS();
    void MoreGames();
    void Facebook();
    void Twitter();
    void Site();
    void TermsConditions();
    void PrivacyPolicy();
    void OpenLink(const std::string& address);

  private:
    // The manager whose fields every operation reads: instance, else this one.
    const LinksManager& Fields() const;
    void ReadSettings();
};
