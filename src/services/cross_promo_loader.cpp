/*
 * Turns the feed setting into a request, and finished requests into a JSON object or a picture.
 * The caller waits for the request between FetchFeed and ReadFeed, and again before TakePicture;
 * failures come back as null or an empty optional.
 */
#include "services/cross_promo_loader.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/net/json_read.h"
#include "platform/sdk/services.h"

namespace crosspromo {

wk::HttpRequestPtr FetchFeed(wk::Engine& engine, FeedLog& log) {
    wk::Services& services = wk::Services::Of(engine);
    const std::string address = services.config().String("crossPromotion", "feedAddress", "");
    if (address.empty()) {
        if (!log.toldNoAddress)
            wk::Log::Write(std::string(log.prefix) + "no feed address set; " + log.fallback);
        log.toldNoAddress = true;
        return nullptr;
    }
    return services.http().GetDocument(address);
}

std::optional<nlohmann::json> ReadFeed(const wk::HttpRequest& feed, const FeedLog& log) {
    const std::string prefix = log.prefix;
    if (!feed.Ok()) {
        wk::Log::Write(prefix + "feed unreachable (" + feed.Error() + "); " + log.fallback);
        return std::nullopt;
    }
    return ParseFeed(feed.Text(), log);
}

std::optional<nlohmann::json> ParseFeed(std::string_view text, const FeedLog& log) {
    const std::string prefix = log.prefix;
    wk::json::ParseResult parsed = wk::json::Parse(text);
    if (!parsed.ok) {
        wk::Log::Write(prefix + "feed is not JSON (" + parsed.error + "); " + log.fallback);
        return std::nullopt;
    }
    if (!parsed.value.is_object()) {
        wk::Log::Write(prefix + "feed is not a JSON object; " + log.fallback);
        return std::nullopt;
    }
    // parsed.value is a member, so a plain return would copy the whole document; the move avoids
    // that.
    return std::move(parsed.value);
}

std::shared_ptr<SDL_Surface> TakePicture(wk::HttpRequest& picture, const FeedLog& log) {
    // A request can succeed and still hold no picture, so both are checked.
    if (!picture.Ok() || !picture.Picture()) {
        wk::Log::Write(std::string(log.prefix) + "picture failed (" + picture.Error() + "); " +
                       log.fallback);
        return nullptr;
    }
    wk::SurfacePtr surface = picture.TakePicture();
    // Ownership passes to the shared pointer together with the deleter; without it the surface
    // would be freed by a plain delete.
    return std::shared_ptr<SDL_Surface>(surface.release(), wk::SurfaceDeleter{});
}

}  // namespace crosspromo
