// The remote configuration document as it arrives from the network: served on loopback to the
// main scene's two managers, fetched by the remote configuration service a second into the run,
// activated, read key by key and handed to the ads manager's pacing. Any answer the game gives
// (values taken, keys refused, the fetch failed) is fine; a crash, a hang or values that do not
// match the document are not.
#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/sdk/remote_config.h"
#include "platform/sdk/services.h"
#include "services/ads_manager.h"
#include "services/firebase_manager.h"
#include "support/scratch_home.h"

namespace {

using nlohmann::json;

class DocumentServer {
  public:
    DocumentServer() {
        server_.Get("/config", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            res.set_content(document_, "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~DocumentServer() {
        server_.stop();
        thread_.join();
    }
    void Serve(std::string document) {
        std::lock_guard lock(mutex_);
        document_ = std::move(document);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/config"; }

  private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::string document_;
};

DocumentServer* server = nullptr;
std::filesystem::path userSettings;

const json kScene = {
    {"objects",
     {{{"name", "Ads"}, {"components", {{{"type", "AdsManager"}, {"getRemoteConfig", true}}}}},
      {{"name", "Remote"}, {"components", {{{"type", "FirebaseManager"}, {"isVerbose", true}}}}}}}};

// What the document says about an integer key the game reads into an int, if it says anything
// the game takes.
bool TakenInt(const json& doc, const char* key, int& out) {
    if (!doc.is_object() || !doc.contains(key)) return false;
    const json& v = doc[key];
    if (!v.is_number_integer()) return false;
    if (v.is_number_unsigned()) {
        if (v.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<int>::max())) return false;
    } else {
        const std::int64_t i = v.get<std::int64_t>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
            return false;
    }
    out = v.get<int>();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const auto& home = fuzzsupport::ScratchHome::Get();
    server = new DocumentServer();  // lives as long as the process
    userSettings = home.Path() / "services.json";
    std::ofstream(userSettings) << json{{"remoteConfig", {{"address", server->Url()}}}}.dump();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    server->Serve(text);
    const std::filesystem::path dir = fuzzsupport::ScratchHome::Get().Fresh("run");

    wk::Log::Capture log;
    {
        wk::Engine engine;
        engine.virtualFrameDelta = 0.25;  // the second before the fetch in four frames
        wk::Services& services = wk::Services::Of(engine);
        services.SetConfig(wk::ServiceConfig::Load(wk::paths::Assets() / "config" / "services.json",
                                                   userSettings));
        services.OpenEventsLog(dir / "events.jsonl");
        engine.LoadSceneFromJson("Main", kScene, "Main.json", wk::LoadMode::Single);

        // The fetch starts a second in; the worker needs real time beside the virtual frames.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(8);
        while (!log.Contains("Fetch completed successfully!") &&
               !log.Contains("Fetch encountered an error.") && !log.Contains("Fetch canceled.")) {
            if (std::chrono::steady_clock::now() > end) std::abort();  // the fetch never ended
            engine.Frame();
            std::this_thread::yield();
        }
        engine.Frame();  // the activation's answer

        const FirebaseManager& remote = *FirebaseManager::instance;
        const AdsManager& ads = *AdsManager::instance;
        const wk::RemoteConfig& config = wk::RemoteConfig::Of(engine);
        const json doc = json::parse(text, nullptr, false);
        const bool object = doc.is_object();
        if (log.Contains("Fetch completed successfully!") != object) std::abort();
        if (object) {
            // Every key the game reads, typed, and what reached the ads manager.
            if (remote.ads != config.GetBool("ads") || ads.isAdsAllowed != remote.ads) std::abort();
            if (remote.useBanners != config.GetBool("useBanners") ||
                ads.isUseBanner != remote.useBanners)
                std::abort();
            if (remote.typeDelay != config.GetString("typeDelay")) std::abort();
            const FirebaseManager::PacingChoice pacing =
                FirebaseManager::PacingFromText(remote.typeDelay);
            if (pacing == FirebaseManager::PacingChoice::Count && ads.typeDelay != TypeDelay::Count)
                std::abort();
            if (pacing == FirebaseManager::PacingChoice::Delay && ads.typeDelay != TypeDelay::Delay)
                std::abort();
            int expected = 0;
            if (TakenInt(doc, "count", expected) && ads.adsCount != expected) std::abort();
            if (TakenInt(doc, "delay", expected) && ads.adsDelay != expected) std::abort();
            if (TakenInt(doc, "firstTimeAdsInLevel", expected) &&
                remote.firstTimeAdsInLevel != expected)
                std::abort();
            for (const char* key : {"ab1", "ab2", "ab3", "ab4", "ads", "useBanners"})
                (void)config.GetBool(key);
            (void)config.GetInt("count");
            (void)config.GetString("count");
        }
        // A few frames of the game with the new pacing in force.
        for (int i = 0; i < 5; ++i) engine.Frame();
    }
    return 0;
}
