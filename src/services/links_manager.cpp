/*
 * Builds addresses from configured ids, hosts and pages and passes them to the device's opener.
 * Awake fills a manager's fields from the service configuration and claims instance if it is free;
 * after that the page operations go through Fields, so buttons wired to different managers open
 * the same pages. Three of them also fire a scene event after opening. OpenLink alone takes its
 * address from the caller.
 */
#include "services/links_manager.h"

#include "platform/core/engine.h"
#include "platform/device/device.h"
#include "platform/sdk/services.h"

namespace {

// The system opener checks and refuses what must not be opened, with a log line of its own.
void Open(const std::string& address) {
    wk::Device::ThisThread().OpenAddress(address);
}

}  // namespace

void LinksManager::Describe(wk::TypeBuilder<LinksManager>& t) {
    t.Setting("idGame_iOS", &LinksManager::idGame_iOS)
        .Setting("idGame_android", &LinksManager::idGame_android)
        .Setting("moreGames", &LinksManager::moreGames)
        .Setting("onFacebookEvent", &LinksManager::onFacebookEvent)
        .Setting("onTwitterEvent", &LinksManager::onTwitterEvent)
        .Setting("onMoreGamesEvent", &LinksManager::onMoreGamesEvent)
        .Setting("urlFacebook", &LinksManager::urlFacebook)
        .Setting("urlTwitter", &LinksManager::urlTwitter)
        .Setting("android_urlMoreGames", &LinksManager::android_urlMoreGames)
        .Setting("urlSite", &LinksManager::urlSite)
        .Setting("androidStoreHost", &LinksManager::androidStoreHost)
        .Setting("iosStoreHost", &LinksManager::iosStoreHost)
        .Setting("publisherHost", &LinksManager::publisherHost)
        .Op("RateIt", &LinksManager::RateIt)
        .Op("Link_Android", &LinksManager::Link_Android)
        .Op("Link_iOS", &LinksManager::Link_iOS)
        .Op("MoreGames", &LinksManager::MoreGames)
        .Op("Facebook", &LinksManager::Facebook)
        .Op("Twitter", &LinksManager::Twitter)
        .Op("Site", &LinksManager::Site)
        .Op("TermsConditions", &LinksManager::TermsConditions)
        .Op("PrivacyPolicy", &LinksManager::PrivacyPolicy)
        .Op("OpenLink", &LinksManager::OpenLink);
}

// Each field's present value is passed as the fallback, so a name absent from the configuration
// leaves the scene's or the built-in value in place. The name urlMoreGames fills
// android_urlMoreGames, not the separate moreGames setting.
void LinksManager::ReadSettings() {
    const wk::ServiceConfig& config = wk::Services::Of(engine()).config();
    const auto read = [&](const char* name, std::string& field) {
        field = config.String("links", name, field);
    };
    read("idGameIos", idGame_iOS);
    read("idGameAndroid", idGame_android);
    read("urlFacebook", urlFacebook);
    read("urlTwitter", urlTwitter);
    read("urlMoreGames", android_urlMoreGames);
    read("urlSite", urlSite);
    read("androidStoreHost", androidStoreHost);
    read("iosStoreHost", iosStoreHost);
    read("publisherHost", publisherHost);
}

void LinksManager::Awake() {
    ReadSettings();
    if (!instance) instance = wk::Handle<LinksManager>(this);
    // Runs after ReadSettings, which would otherwise put the configured site address back over it.
    // It writes to instance, so a later manager's moreGames changes the shared address, not its
    // own.
    if (!moreGames.empty()) instance->urlSite = moreGames;
}

// Only the manager that holds instance clears it; the end of a second one leaves the first in use.
void LinksManager::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

// Once instance is cleared, managers already awake are not promoted: each reads its own fields
// until another one awakes and claims the place.
const LinksManager& LinksManager::Fields() const {
    const LinksManager* first = instance.get();
    return first ? *first : *this;
}

void LinksManager::RateIt() {
    Open("market://details?id=" + Fields().idGame_android);
}

// The host setting is a bare name; the scheme and the path are added here, as in the other web
// addresses below.
void LinksManager::Link_Android() {
    const LinksManager& f = Fields();
    Open("https://" + f.androidStoreHost + "/store/apps/details?id=" + f.idGame_android);
}

// The path supplies the "id" prefix, so the field holds the number alone: 123 gives /app/id123.
void LinksManager::Link_iOS() {
    const LinksManager& f = Fields();
    Open("https://" + f.iosStoreHost + "/app/id" + f.idGame_iOS);
}

// The event belongs to the manager returned by Fields, not necessarily to the one called. It fires
// after the open request whether or not a page came up, since Open reports nothing back; Facebook
// and Twitter work the same way.
void LinksManager::MoreGames() {
    const LinksManager& f = Fields();
    Open(f.android_urlMoreGames);
    if (!f.onMoreGamesEvent.empty()) f.onMoreGamesEvent.Fire();
}

void LinksManager::Facebook() {
    const LinksManager& f = Fields();
    Open(f.urlFacebook);
    if (!f.onFacebookEvent.empty()) f.onFacebookEvent.Fire();
}

void LinksManager::Twitter() {
    const LinksManager& f = Fields();
    Open(f.urlTwitter);
    if (!f.onTwitterEvent.empty()) f.onTwitterEvent.Fire();
}

void LinksManager::Site() {
    Open(Fields().urlSite);
}

void LinksManager::TermsConditions() {
    Open("https://" + Fields().publisherHost + "/TermsConditions.html");
}

void LinksManager::PrivacyPolicy() {
    Open("https://" + Fields().publisherHost + "/PrivacyPolicy.html");
}

void LinksManager::OpenLink(const std::string& address) {
    Open(address);
}

WK_COMPONENT(LinksManager)
