/*
 * Looks up a game's texts and lists in the promotion feed, chooses the next game to promote,
 * checks its entry and builds store links. The feed holds an object per game key, with the kDevice
 * member inside it. Choose comes first, and the key it returns goes to ReadGame.
 */
#include "services/cross_promo_feed.h"

#include "platform/device/open_address.h"
#include "platform/net/json_read.h"
#include "platform/prefs/prefs.h"

namespace crosspromo {

namespace jr = wk::json;

std::string ForLog(std::string_view text) {
    constexpr std::size_t kMax = 200;
    std::string out;
    for (char ch : text.substr(0, kMax)) {
        // Without the unsigned cast, bytes above 0x7F would be negative where char is signed and
        // would turn into '?'.
        const auto c = static_cast<unsigned char>(ch);
        out += c < 0x20 || c == 0x7F ? '?' : ch;
    }
    if (text.size() > kMax) out += "...";
    return out;
}

std::string StoreLink(LinkSource source, const std::string& id, const std::string& name) {
    const bool bootUp = source == LinkSource::BootUp;
    // %3D and %26 are an encoded '=' and '&', which keep the campaign fields inside the one
    // referrer value.
    return "market://details?id=" + id + "&referrer=utm_source%3D" +
           (bootUp ? "bootup" : "cross_promo") + "%26utm_medium%3Dclick%26utm_campaign%3D" + name +
           "%26utm_campaign%3D" + (bootUp ? "bootup" : "win_menu");
}

static const nlohmann::json& Platform(const nlohmann::json& feed, const std::string& key) {
    return jr::Member(jr::Member(feed, key), kDevice);
}

std::string GameText(const nlohmann::json& feed, const std::string& key, const char* section,
                     const char* member) {
    return jr::Text(jr::Member(jr::Member(Platform(feed, key), section), member));
}

const nlohmann::json& GameList(const nlohmann::json& feed, const std::string& key,
                               const char* section) {
    return jr::Member(jr::Member(Platform(feed, key), section), "games");
}

std::size_t ListCount(const nlohmann::json& list) {
    return jr::Count(list);
}

const nlohmann::json& PublisherList(const nlohmann::json& feed) {
    return jr::Member(jr::Member(jr::Member(feed, "_nolvary"), kDevice), "games");
}

// A filled error means the entry is refused, though id and picture may be set by then, so test
// error first. A missing frame colour is no error.
FeedGame ReadGame(const nlohmann::json& feed, const std::string& key, const char* pictureField) {
    FeedGame g;
    const nlohmann::json& p = Platform(feed, key);
    const nlohmann::json& id = jr::Member(p, "id");
    const nlohmann::json& picture = jr::Member(p, pictureField);
    if (!p.is_object()) {
        g.error = "game \"" + ForLog(key) + "\" has no \"" + kDevice + "\" member";
        return g;
    }
    if (!id.is_string() || !picture.is_string()) {
        g.error = "game \"" + ForLog(key) + "\" lacks a text \"id\" or \"" + pictureField + "\"";
        return g;
    }
    g.id = id.get<std::string>();
    g.picture = picture.get<std::string>();
    g.frameColor = jr::Text(jr::Member(p, "frame_color"));
    // The id itself, not the link made of it: an '&' in the id would start another parameter
    // of the link and pass for the end of the id.
    if (!wk::IsPackageName(g.id))
        g.error = "game \"" + ForLog(key) + "\": id refused (not a package name)";
    else if (std::string refused = wk::CheckAddress(g.picture); !refused.empty())
        g.error = "game \"" + ForLog(key) + "\": picture address refused (" + refused + ")";
    else if (g.picture.rfind("http://", 0) != 0 && g.picture.rfind("https://", 0) != 0)
        g.error = "game \"" + ForLog(key) + "\": picture address is not http or https";
    return g;
}

Choice Choose(const nlohmann::json& list, wk::Prefs& prefs, const char* prefKey,
              const std::string& ownKey,
              const std::function<void(const std::string&)>& logCandidate) {
    Choice c;
    // The cap keeps the cast and the later position + 1 within int.
    const int n = static_cast<int>(std::min<std::size_t>(jr::Count(list), 1 << 30));
    if (!list.is_array() || n < 2) {
        c.ignore = true;  // no game at all in the list
        return c;
    }
    // Positions run from 1 to n - 1, entry 0 being no game. With n = 4, a stored 0 or 4 becomes 1,
    // and 3 stays.
    const auto wrap = [n](int p) { return p <= 0 || p >= n ? 1 : p; };
    int position = wrap(prefs.GetInt(prefKey));
    c.candidate = jr::Text(jr::Element(list, static_cast<std::size_t>(position)));
    if (logCandidate) logCandidate(c.candidate);
    if (c.candidate == ownKey) {
        // With one game in the list, stepping on would land on the own game again; the stored
        // position is left alone.
        if (n == 2) {
            c.ignore = true;
            c.candidate.clear();
            return c;
        }
        // With n = 4 and the own game at 2, a stored 2 gives entry 3 and stores 4, which wraps to
        // 1 next time.
        position = wrap(position + 1);
        c.candidate = jr::Text(jr::Element(list, static_cast<std::size_t>(position)));
        if (logCandidate) logCandidate(c.candidate);
    }
    prefs.SetInt(prefKey, position + 1);
    return c;
}

}  // namespace crosspromo
