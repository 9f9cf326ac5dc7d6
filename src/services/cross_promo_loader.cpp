#include "services/cross_promo_loader.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/net/json_read.h"
#include "platform/sdk/services.h"

namespace crosspromo {

wk::HttpRequestPtr FetchFeed(wk::Engine& engine, const std::string& prefix) {
    wk::Services& services = wk::Services::Of(engine);
    const std::string address = services.config().String("crossPromotion", "feedAddress", "");
    if (address.empty()) {
        wk::Log::Write(prefix + "no feed address set; the local list serves");
        return nullptr;
    }
    return services.http().GetDocument(address);
}

std::optional<nlohmann::json> ReadFeed(const wk::HttpRequest& feed, const std::string& prefix) {
    if (!feed.Ok()) {
        wk::Log::Write(prefix + "feed unreachable (" + feed.Error() + "); the local list serves");
        return std::nullopt;
    }
    wk::json::ParseResult parsed = wk::json::Parse(feed.Text());
    if (!parsed.ok) {
        wk::Log::Write(prefix + "feed is not JSON (" + parsed.error + "); the local list serves");
        return std::nullopt;
    }
    if (!parsed.value.is_object()) {
        wk::Log::Write(prefix + "feed is not a JSON object; the local list serves");
        return std::nullopt;
    }
    return std::move(parsed.value);
}

std::shared_ptr<SDL_Surface> TakePicture(wk::HttpRequest& picture, const std::string& prefix) {
    if (!picture.Ok() || !picture.Picture()) {
        wk::Log::Write(prefix + "picture failed (" + picture.Error() + "); the local art stays");
        return nullptr;
    }
    wk::SurfacePtr surface = picture.TakePicture();
    return std::shared_ptr<SDL_Surface>(surface.release(), wk::SurfaceDeleter{});
}

}  // namespace crosspromo
