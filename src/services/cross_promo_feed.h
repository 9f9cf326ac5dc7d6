#pragma once
// The publisher's promotion feed as the promotion components read it, and the store links they
// open. The feed is one JSON document: a member per game key, each with an "android" member
// holding the package id, picture addresses, the frame colour and the promo switches and lists.
// Every read is forgiving: a missing member or a wrong type reads as empty and skips the game.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace wk {
class Prefs;
}

namespace crosspromo {

// Feed text as it may go into the log: control characters shown as '?' (no forged lines) and
// anything past 200 characters cut off.
std::string ForLog(std::string_view text);

// The platform key inside the feed.
inline constexpr const char* kDevice = "android";

enum class LinkSource { Menu, Icon, BootUp };

// The store address for package `id`, with the referrer telling where the tap came from.
// `name` is inserted as it is (the referrer's own parts are already percent-encoded).
std::string StoreLink(LinkSource source, const std::string& id, const std::string& name);

// The text of key → "android" → section → member (e.g. "cross_promo" → "enable").
std::string GameText(const nlohmann::json& feed, const std::string& key, const char* section,
                     const char* member);
// key → "android" → section → "games".
const nlohmann::json& GameList(const nlohmann::json& feed, const std::string& key,
                               const char* section);

// Elements in a list (0 for anything else), as the logs report n - 1 games.
std::size_t ListCount(const nlohmann::json& list);
// "_nolvary" → "android" → "games": the publisher-wide list.
const nlohmann::json& PublisherList(const nlohmann::json& feed);

// One promoted game: what its tap opens and which picture it shows.
struct FeedGame {
    std::string id;
    std::string picture;
    std::string frameColor;
    std::string error;  // empty when the game can be shown
};
// key → "android" with its "id" and the picture member `pictureField`. An id that is not a plain
// package name, or a picture address that is not http(s), is an error: the opener and the
// client would refuse them anyway, and the game is better skipped than shown with a dead tap.
FeedGame ReadGame(const nlohmann::json& feed, const std::string& key, const char* pictureField);

struct Choice {
    std::string candidate;  // empty when nothing is to be loaded
    bool ignore = false;    // nothing to show for the rest of the run
};
// The rotation through a feed list (element 0 unused): the stored position under `prefKey`,
// skipping this game's own key once, and the next position stored. `logCandidate` hears each
// candidate considered.
Choice Choose(const nlohmann::json& list, wk::Prefs& prefs, const char* prefKey,
              const std::string& ownKey,
              const std::function<void(const std::string&)>& logCandidate);

}  // namespace crosspromo
