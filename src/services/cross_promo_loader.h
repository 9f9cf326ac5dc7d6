#pragma once
// The downloads of the promotion components: the feed and its pictures through the game's HTTP
// client, each failure written to the log once, with the component's prefix.
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/net/http_client.h"

namespace wk {
class Engine;
}

namespace crosspromo {

// Starts the GET of the feed at the `crossPromotion.feedAddress` setting; null (logged) when
// there is no address.
wk::HttpRequestPtr FetchFeed(wk::Engine& engine, const std::string& prefix);
// The finished feed as an object; nothing (logged) when it failed or is not a JSON object.
std::optional<nlohmann::json> ReadFeed(const wk::HttpRequest& feed, const std::string& prefix);
// The finished picture, taken from the request; null (logged) when it failed.
std::shared_ptr<SDL_Surface> TakePicture(wk::HttpRequest& picture, const std::string& prefix);

}  // namespace crosspromo
