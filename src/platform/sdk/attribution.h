#pragma once
// The install-attribution service's local stand-in. A phone's SDK reports installs and sessions
// to its servers; here every connection, deep-link request and event goes to the events log
// (service "attribution"), and the deferred deep link is made from the one handed to this run.
//
// The deferred deep link. The URL comes from the command line (--deep-link URL), else from the
// setting attribution.deepLink; the data delivered to the callback is a map of strings:
//   "clicked_tenjin_link"   "true" when this run was given a deep link, else "false";
//   "is_first_session"      "true" for the request of the run's first connection, "false" for
//                           those of renewed connections;
//   "deferred_deeplink_url" the URL itself, when there is one;
//   and every query parameter of the URL, percent-decoded, over the keys above, so
//   "wakeup://open?clicked_tenjin_link=TRUE&campaign=x" can stand for any report of the service.
// A URL that is too long, holds control characters or has no scheme is refused with one log
// line and counts as none; a parameter whose name or value is too long, or decodes to control
// characters or to what is not UTF-8, is dropped, and parameters past kMaxParams are ignored.
// The data is delivered on a later frame, on the main loop, never inside the request.
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/subsystem.h"

namespace wk {

class Engine;

using DeepLinkData = std::map<std::string, std::string>;

// What a deep link may hold: past these a URL is refused or a parameter dropped.
struct DeepLinkLimits {
    static constexpr std::size_t kMaxUrl = 2048;
    static constexpr std::size_t kMaxParams = 16;
    static constexpr std::size_t kMaxName = 64;
    static constexpr std::size_t kMaxValue = 512;
};

// The deep-link data for `url` (see above); `why` says why the URL was refused, or is emptied.
DeepLinkData DeepLinkDataFor(std::string_view url, bool firstSession, std::string& why);

enum class AppStore { Unspecified, GooglePlay };

class AttributionService;

// The service's client for one API key. The key is never logged nor written to the events log.
class AttributionClient {
  public:
    void SetAppStoreType(AppStore store) { store_ = store; }
    AppStore appStore() const { return store_; }
    // Starts (or resumes) the tracking of this run.
    void Connect();
    // The client's own lines in the debug log, prefixed "attribution: ".
    void SetDebug(bool on) { debug_ = on; }
    bool debug() const { return debug_; }
    // The deferred deep link, handed to `callback` on a later frame.
    void GetDeeplink(std::function<void(const DeepLinkData&)> callback);
    void SendEvent(const std::string& name);

    int connections() const { return connections_; }

  private:
    friend class AttributionService;
    AttributionClient(AttributionService& service, std::string apiKey)
        : service_(service), apiKey_(std::move(apiKey)) {}
    void Note(const std::string& line) const;

    AttributionService& service_;
    std::string apiKey_;
    AppStore store_ = AppStore::Unspecified;
    bool debug_ = false;
    int connections_ = 0;
    int requests_ = 0;
};

// One per engine: engine.Service<AttributionService>().
class AttributionService final : public Subsystem {
  public:
    explicit AttributionService(Engine& engine) : engine_(engine) {}
    static AttributionService& Of(Engine& engine);

    // The one client of a key, made on first use.
    AttributionClient& ClientFor(const std::string& apiKey);

    // Deep-link deliveries waiting for the next frame.
    void PollEvents(Engine&) override;
    std::size_t pending() const { return pending_.size(); }

  private:
    friend class AttributionClient;
    void Record(std::string_view name, const std::vector<std::pair<std::string, std::string>>& p);
    // The URL handed to this run: the command line's, else the setting.
    std::string DeepLinkUrl();

    Engine& engine_;
    std::vector<std::unique_ptr<AttributionClient>> clients_;
    std::vector<std::function<void()>> pending_;
};

}  // namespace wk
