/*
 * Describes the ad canvas as JSON, loads it as an extra scene and keeps it matching the ad
 * network's state. The first Sync builds the scene and connects the buttons; each Sync then
 * activates the panel the network names and refreshes its texts, bar and colours. Button presses
 * go the other way, through Close and Click into the network. The panels keep no ad state of their
 * own, so what is drawn follows from the network alone.
 */
#include "platform/sdk/ad_panels.h"

#include <cmath>
#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/core/paths.h"
#include "platform/render/sprite_cache.h"
#include "platform/sdk/ad_network.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace wk {

namespace {

using json = nlohmann::json;

// Shared by the track, its fill and Sync, so a finished countdown covers the track exactly.
constexpr float kBarWidth = 600;  // the rewarded video's progress bar, interface units

// In these helpers nlohmann::json turns a braced list into an object when each item is a pair
// starting with a string, and into an array otherwise: {0.5, 0.5} is an array, {"type", "Image"}
// inside a list is a member.
json Rect(json anchorMin, json anchorMax, json position, json size, json pivot = {0.5, 0.5}) {
    return {{"type", "RectTransform"}, {"anchorMin", anchorMin},       {"anchorMax", anchorMax},
            {"pivot", pivot},          {"anchoredPosition", position}, {"sizeDelta", size}};
}
// Anchors on opposite corners with no offset or extra size make the node cover its whole parent.
json Fill() {
    return Rect({0, 0}, {1, 1}, {0, 0}, {0, 0});
}
json Node(const std::string& name, json components, json children = json::array()) {
    return {{"name", name}, {"components", components}, {"children", children}};
}
// Pictures ignore presses unless asked, while Plain takes them by default. The full-window
// backdrops rely on that to catch presses beside the art.
json Picture(const std::string& sprite, bool raycast = false) {
    return {{"type", "Image"},
            {"sprite", sprite},
            {"preserveAspect", true},
            {"raycastTarget", raycast}};
}
json Plain(const std::string& colour, float radius = 0, bool raycast = true) {
    return {
        {"type", "Image"}, {"color", colour}, {"cornerRadius", radius}, {"raycastTarget", raycast}};
}
json Label(const std::string& text, float size, const std::string& align,
           const std::string& colour = "#FFFFFF", bool bold = true) {
    return {{"type", "Text"},  {"text", text},       {"fontSize", size},
            {"bold", bold},    {"alignment", align}, {"color", colour},
            {"bestFit", true}, {"minSize", 12},      {"shadowColor", "#00000080"}};
}
// Words over a picture, placed by the picture's own proportions (anchors 0..1 of its rect).
json Words(const std::string& name, const std::string& text, json anchorMin, json anchorMax,
           float size, const std::string& align = "MiddleCenter",
           const std::string& colour = "#FFFFFF") {
    // Position and size stay zero, so the anchors alone give the rect: 0.27 to 0.73 of the
    // 900-wide interstitial art is 414 units. The shadow colour replaces the one Label sets.
    json label = Label(text, size, align, colour);
    label["shadowColor"] = "#2B2233";
    label["shadowOffset"] = {2, -2};
    return Node(name, {Rect(anchorMin, anchorMax, {0, 0}, {0, 0}), label});
}

// Build finds this node by the name BT_Close. The centre lies 50 units in from the top right
// corner and the button is 74 wide, which leaves a margin of 13.
json CloseButton() {
    return Node(
        "BT_Close",
        {Rect({1, 1}, {1, 1}, {-50, -50}, {74, 74}),
         Picture("ui_button_round_red", true),
         {{"type", "Button"},
          {"pressedSprite", "ui_button_round_red_pressed"},
          {"pressedScale", 0.94}}},
        {Node("Icon", {Rect({0.5, 0.5}, {0.5, 0.5}, {0, 3}, {40, 40}), Picture("ui_icon_close")})});
}
json AdTag() {
    return Node("AdTag", {Rect({0, 1}, {0, 1}, {44, -32}, {58, 30}), Plain("#F2C14E", 8, false)},
                {Node("Text", {Fill(), Label("AD", 18, "MiddleCenter", "#2B2233")})});
}

// Node names are a contract with Build and Sync, which look them up by path, such as
// "Rewarded/Countdown/Text"; a renamed node just stops being updated. The banner height is read
// only here, so later changes to it do not resize a canvas already built.
json PanelsScene(const AdNetworkSettings& s) {
    // The strip spans the full width and hangs from the top edge through its pivot. It starts
    // transparent and Sync gives it the network's colour. The creative is eight times as wide as
    // it is high: 400 by 50 at the default height.
    json banner = Node(
        "Banner", {Rect({0, 1}, {1, 1}, {0, 0}, {0, s.bannerHeight}, {0.5, 1}), Plain("#00000000")},
        {Node("Creative",
              {Rect({0.5, 0.5}, {0.5, 0.5}, {0, 0}, {s.bannerHeight * 8, s.bannerHeight}),
               Picture("ad_banner", true)},
              {Words("Title", "Counting Sheep", {0.17, 0.42}, {0.72, 0.9}, 18, "MiddleLeft"),
               Words("Line", "The sleepy stacking puzzle", {0.17, 0.1}, {0.72, 0.42}, 10,
                     "MiddleLeft", "#FFF6C8"),
               Words("Play", "PLAY", {0.74, 0.2}, {0.97, 0.76}, 14)})});
    // Wait and the close button occupy the same corner, so Sync shows only one of them at a time.
    // The art has a Button of its own to report clicks on the ad.
    json interstitial = Node(
        "Interstitial", {Fill(), Plain("#1D1626F0")},
        {Node("Art",
              {Rect({0.5, 0.5}, {0.5, 0.5}, {0, -8}, {900, 506}),
               Picture("ad_house", true),
               {{"type", "Button"}}},
              {Words("Title", "Counting Sheep", {0.27, 0.81}, {0.73, 0.95}, 42),
               Words("Line", "Stack them high. Dream sweet.", {0.2, 0.71}, {0.8, 0.78}, 22),
               Words("Play", "PLAY FREE", {0.62, 0.06}, {0.92, 0.17}, 30)}),
         AdTag(),
         Node("Wait", {Rect({1, 1}, {1, 1}, {-100, -36}, {170, 40}), Label("", 20, "MiddleRight")}),
         CloseButton()});
    // The bar's fill is anchored and pivoted at its left end, so changing its width in Sync moves
    // only the right end.
    json rewarded = Node(
        "Rewarded", {Fill(), Plain("#1D1626F0")},
        {Node("Art",
              {Rect({0.5, 0.5}, {0.5, 0.5}, {0, -4}, {860, 484}),
               Picture("ad_video", true),
               {{"type", "Button"}}},
              {Words("Title", "Counting Sheep", {0.32, 0.03}, {0.68, 0.15}, 32),
               Words("Score", "x 27", {0.78, 0.82}, {0.95, 0.92}, 32, "MiddleCenter", "#FFF6C8")}),
         AdTag(),
         Node("Countdown",
              {Rect({0.5, 1}, {0.5, 1}, {0, -36}, {420, 52}), Plain("#2B2233D0", 24, false)},
              {Node("Text", {Fill(), Label("", 26, "MiddleCenter")})}),
         Node("Bar",
              {Rect({0.5, 0}, {0.5, 0}, {0, 26}, {kBarWidth, 14}), Plain("#FFFFFF40", 7, false)},
              {Node("Fill", {Rect({0, 0.5}, {0, 0.5}, {0, 0}, {kBarWidth, 14}, {0, 0.5}),
                             Plain("#F2C14E", 7, false)})}),
         CloseButton()});
    // The close button is placed from the centre: the panel's top right corner is at (390, 250),
    // and the button at (365, 235) sits over it. It keeps the BT_Close name so the loop in Build
    // can connect all three panels alike.
    json debugger = Node(
        "Debugger", {Fill(), Picture("ui_cover", true)},
        {Node("Panel",
              {Rect({0.5, 0.5}, {0.5, 0.5}, {0, -10}, {780, 520}),
               {{"type", "Image"}, {"sprite", "ui_panel_large"}, {"raycastTarget", false}}}),
         Node("Title", {Rect({0.5, 0.5}, {0.5, 0.5}, {0, 200}, {600, 50}),
                        Label("Mediation Debugger", 34, "MiddleCenter", "#E0661F")}),
         Node("List", {Rect({0.5, 0.5}, {0.5, 0.5}, {0, -30}, {640, 380}),
                       {{"type", "Text"},
                        {"text", ""},
                        {"fontSize", 22},
                        {"alignment", "UpperLeft"},
                        {"color", "#2B2233"},
                        {"lineSpacing", 1.25}}}),
         Node("BT_Close",
              {Rect({0.5, 0.5}, {0.5, 0.5}, {365, 235}, {74, 74}),
               Picture("ui_button_round_red", true),
               {{"type", "Button"}, {"pressedSprite", "ui_button_round_red_pressed"}}},
              {Node("Icon",
                    {Rect({0.5, 0.5}, {0.5, 0.5}, {0, 3}, {40, 40}), Picture("ui_icon_close")})})});
    // The 1000 by 600 reference is a starting value; Sync copies the resolution of another canvas
    // when there is one.
    json canvas = Node("AdCanvas",
                       {{{"type", "Canvas"},
                         {"referenceWidth", 1000},
                         {"referenceHeight", 600},
                         {"sortOrder", AdPanels::kSortOrder}}},
                       {banner, interstitial, rewarded, debugger});
    return {{"objects", {canvas}}};
}

// Sync calls this each frame, so SetActive is called only on a real change. A missing node is
// ignored.
void SetActive(GameObject* o, bool active) {
    if (o && o->activeSelf() != active) o->SetActive(active);
}

void SetText(GameObject* o, const std::string& text) {
    if (Text* t = o ? o->GetComponent<Text>() : nullptr) t->SetText(text);
}

}  // namespace

AdPanels::AdPanels(Engine& engine, AdNetwork& network) : engine_(engine), network_(network) {
    // The advertisements' pictures are the network's, in a folder of their own.
    static std::once_flag art;
    // The search list belongs to the process rather than to one engine, so a second AdPanels must
    // not add the folder again. It happens in the constructor, ahead of Build, which loads the
    // scene that names these sprites.
    std::call_once(art, [] { ArtLibrary::AddSearchDir(paths::Assets() / "art" / "ads"); });
}

// Gives null while there is no canvas as well as for an unknown path; the callers accept both.
GameObject* AdPanels::Child(const std::string& path) const {
    GameObject* root = root_.get();
    return root ? root->Find(path) : nullptr;
}

void AdPanels::Build() {
    // Additive loading leaves the game's own scene in place.
    Scene& scene = engine_.LoadSceneFromJson(kScene, PanelsScene(network_.settings()),
                                             "the ad panels", LoadMode::Additive);
    root_ = scene.Find("AdCanvas");
    for (const char* panel : {"Interstitial", "Rewarded", "Debugger"}) {
        Listen(std::string(panel) + "/BT_Close", &AdPanels::Close);
        // All panels start hidden; the Sync that called Build then turns on the right one in the
        // same pass.
        SetActive(Child(panel), false);
    }
    Listen("Interstitial/Art", &AdPanels::Click);
    Listen("Rewarded/Art", &AdPanels::Click);
    SetActive(Child("Banner"), false);
}

void AdPanels::Listen(const std::string& path, void (AdPanels::*fn)()) {
    GameObject* o = Child(path);
    Button* b = o ? o->GetComponent<Button>() : nullptr;
    // A missing node or Button is skipped without a message, so a mistyped path shows up only as a
    // button that does nothing.
    if (!b) return;
    // The panels go with the network (an engine subsystem), never before it.
    b->onClick.AddListener([this, fn] { (this->*fn)(); });
}

void AdPanels::Close() {
    network_.ClosePanel();
    // Redraws at once instead of waiting for the next frame. If the network refused to close, the
    // panel simply stays up.
    Sync();
}

void AdPanels::Click() {
    network_.ClickAd();
}

// A unit's line joins format, id and state, for example "INTER", the id and "ready". The text is
// rebuilt at each Sync while the debugger is open, so a load can be watched as it progresses.
std::string AdPanels::DebuggerText() const {
    std::string out = "SDK: ";
    out += network_.IsInitialized() ? "initialised" : "not initialised";
    out += "\nUser consent: ";
    out += network_.HasUserConsent() ? "given" : "not given";
    out += "\nBanner: ";
    out += network_.bannerShown() ? "showing" : "hidden";
    out += "\n\nAd units";
    const auto units = network_.Units();
    if (units.empty()) out += "\n  none requested yet";
    for (const auto& u : units) {
        out += "\n  ";
        out += AdFormatName(u.format);
        out += "  " + u.unit + "  ";
        out += AdLoadStateName(u.state);
    }
    return out;
}

void AdPanels::Sync() {
    if (!root_) Build();
    GameObject* root = root_.get();
    // Without a canvas there is nothing to update; the next Sync tries to build again if the root
    // is still empty.
    if (!root) return;

    // The banner's height is an offset for the interface: lay this canvas out in its units.
    if (UiSystem* ui = engine_.FindService<UiSystem>()) {
        Canvas* mine = root->GetComponent<Canvas>();
        // The first canvas other than this one serves as the model, and the loop stops there. The
        // setters run only when a value differs, since this is checked each frame.
        for (Canvas* c : ui->canvases())
            if (c != mine && mine) {
                if (c->referenceWidth() != mine->referenceWidth() ||
                    c->referenceHeight() != mine->referenceHeight())
                    mine->SetReferenceResolution(c->referenceWidth(), c->referenceHeight());
                if (c->match() != mine->match()) mine->SetMatch(c->match());
                break;
            }
    }

    using Panel = AdNetwork::Panel;
    // One value decides all three, so at most one full-window panel is active, and None hides them
    // all.
    const Panel panel = network_.panel();
    SetActive(Child("Interstitial"), panel == Panel::Interstitial);
    SetActive(Child("Rewarded"), panel == Panel::Rewarded);
    SetActive(Child("Debugger"), panel == Panel::Debugger);

    // The banner is independent of the panel slot and can be shown while an ad is up. Its colour
    // is copied each time, so a change made after creation takes effect.
    if (GameObject* banner = Child("Banner")) {
        SetActive(banner, network_.bannerShown());
        if (Image* strip = banner->GetComponent<Image>()) strip->color = network_.bannerColor();
    }

    if (panel == Panel::Interstitial) {
        const bool closable = network_.CanClose();
        SetActive(Child("Interstitial/BT_Close"), closable);
        SetActive(Child("Interstitial/Wait"), !closable);
        // Rounded up: 3.2 s into a 5 s wait leaves 1.8, shown as "Close in 2". The lower limit of
        // 0 keeps an ad that stays open longer from counting below zero.
        const double left = network_.settings().closeAfterSeconds - network_.secondsShown();
        SetText(Child("Interstitial/Wait"),
                "Close in " + std::to_string(static_cast<int>(std::ceil(std::max(left, 0.0)))));
    } else if (panel == Panel::Rewarded) {
        const double left = network_.rewardedSecondsLeft();
        // Rounding up keeps the text at 1 s or more until the time is really out, so "Reward in 0
        // s" never appears.
        const int whole = static_cast<int>(std::ceil(left));
        SetText(Child("Rewarded/Countdown/Text"),
                left > 0 ? "Reward in " + std::to_string(whole) + " s" : "Reward earned!");
        const double total = network_.settings().rewardedSeconds;
        // The bar fills as time runs out: 6 s left of 15 is a share of 0.4, so the width is 600 *
        // 0.6 = 360. A total of 0 skips the division and gives a full bar.
        const float share = total > 0 ? static_cast<float>(left / total) : 0.f;
        if (GameObject* fill = Child("Rewarded/Bar/Fill"))
            if (auto* rect = fill->GetComponent<RectTransform>())
                rect->SetSizeDelta({kBarWidth * (1 - share), 14});
    } else if (panel == Panel::Debugger) {
        SetText(Child("Debugger/List"), DebuggerText());
    }
}

}  // namespace wk
