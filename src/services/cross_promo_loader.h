#pragma once
// The downloads of the promotion components: the feed and its pictures through the game's HTTP
// client. Each failure is one log line, always written (not only when verbose): a promotion that
// never shows must say why. `FeedLog` gives the component's prefix and what serves instead.
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/http_client.h"

namespace wk {
class Engine;
}

namespace crosspromo {

struct FeedLog {
    const char* prefix;    // "[CROSSPROMO] "
    const char* fallback;  // "the local list serves"
    bool toldNoAddress = false;
};

// Starts the GET of the feed at the `crossPromotion.feedAddress` setting; null when there is no
// address (logged the first time only: the icon asks again at every showing).
wk::HttpRequestPtr FetchFeed(wk::Engine& engine, FeedLog& log);
// The finished feed as an object; nothing (logged) when it failed or is not a JSON object.
std::optional<nlohmann::json> ReadFeed(const wk::HttpRequest& feed, const FeedLog& log);
// The feed's text as an object; nothing (logged) when it is not a JSON object.
std::optional<nlohmann::json> ParseFeed(std::string_view text, const FeedLog& log);
// The finished picture, taken from the request; null (logged) when it failed.
std::shared_ptr<SDL_Surface> TakePicture(wk::HttpRequest& picture, const FeedLog& log);

}  // namespace crosspromo
