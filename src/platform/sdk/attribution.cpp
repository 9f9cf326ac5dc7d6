/*
 * Turns the deep link handed to a run into a map of strings and delivers it to a callback, and
 * records connections, requests and events in the events log. A client builds the data inside
 * GetDeeplink but only queues the delivery on the service, whose PollEvents runs it later. The
 * service owns the clients and the queue they share, and looks up both the link and the log
 * through Services.
 */
#include "platform/sdk/attribution.h"

#include <algorithm>

#include "platform/core/codec.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/sdk/services.h"

namespace wk {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The cast matters where char is signed: a UTF-8 byte such as 0xC3 would otherwise be negative,
// pass the test below 0x20 and count as a control character.
bool HasControl(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b < 0x20 || b == 0x7F;
    });
}

// '+' is a blank in a query; a '%' without two hex digits after it stays as it is.
std::string PercentDecode(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 &&
                   HexValue(s[i + 2]) >= 0) {
            // For "%41" this gives 4 * 16 + 1 = 65, the letter A; the step of 2 with the loop's
            // own moves past both digits.
            out += static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

bool HasScheme(std::string_view url) {
    const std::size_t colon = url.find(':');
    if (colon == 0 || colon == std::string_view::npos) return false;
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!letter(url[0])) return false;
    return std::all_of(url.begin(), url.begin() + static_cast<std::ptrdiff_t>(colon), [&](char c) {
        return letter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    });
}

}  // namespace

DeepLinkData DeepLinkDataFor(std::string_view url, bool firstSession, std::string& why) {
    why.clear();
    if (!url.empty()) {
        if (url.size() > DeepLinkLimits::kMaxUrl)
            why = "longer than " + std::to_string(DeepLinkLimits::kMaxUrl) + " characters";
        else if (HasControl(url))
            why = "it holds control characters";
        else if (!HasScheme(url))
            why = "it has no scheme";
        else if (!IsValidUtf8(url))
            why = "it is not UTF-8 text";
        // From here a refused URL is the same as an empty one, so the caller still gets the two
        // basic keys and learns of the refusal only through why.
        if (!why.empty()) url = {};
    }
    DeepLinkData data;
    data["clicked_tenjin_link"] = url.empty() ? "false" : "true";
    data["is_first_session"] = firstSession ? "true" : "false";
    if (url.empty()) return data;
    data["deferred_deeplink_url"] = std::string(url);

    std::string_view query;
    if (const std::size_t q = url.find('?'); q != std::string_view::npos) {
        query = url.substr(q + 1);
        // The fragment is cut off; without a '#', find gives npos and substr keeps the whole
        // query.
        query = query.substr(0, query.find('#'));
    }
    std::size_t params = 0;
    while (!query.empty() && params < DeepLinkLimits::kMaxParams) {
        const std::size_t amp = query.find('&');
        const std::string_view param = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        if (param.empty()) continue;
        // Counted before the checks below, so a dropped parameter uses up one of the kMaxParams
        // places, while an empty one, as in "a=1&&b=2", does not.
        ++params;
        const std::size_t eq = param.find('=');
        const std::string name = PercentDecode(param.substr(0, eq));
        const std::string value =
            eq == std::string_view::npos ? std::string{} : PercentDecode(param.substr(eq + 1));
        // Names and values are checked after decoding, since an escape such as "%0A" is harmless
        // text in the URL and turns into a control character only here. Sizes are in decoded
        // bytes.
        if (name.empty() || name.size() > DeepLinkLimits::kMaxName ||
            value.size() > DeepLinkLimits::kMaxValue || HasControl(name) || HasControl(value) ||
            !IsValidUtf8(name) || !IsValidUtf8(value))
            continue;
        // Assignment lets a parameter replace a key set above, and the last of two equal names
        // wins.
        data[name] = value;
    }
    return data;
}

void AttributionClient::Note(const std::string& line) const {
    if (debug_) Log::Write("attribution: " + line);
}

void AttributionClient::Connect() {
    ++connections_;
    const char* store = store_ == AppStore::GooglePlay ? "GooglePlay" : "Unspecified";
    service_.Record("connect", {{"store", store}, {"session", std::to_string(connections_)}});
    Note(std::string("connected (store ") + store + ", session " + std::to_string(connections_) +
         ")");
}

void AttributionClient::GetDeeplink(std::function<void(const DeepLinkData&)> callback) {
    // Counts this client's requests, not its Connect calls: only the first request reports a first
    // session.
    const bool first = requests_++ == 0;
    std::string why;
    const std::string url = service_.DeepLinkUrl();
    DeepLinkData data = DeepLinkDataFor(url, first, why);
    if (!why.empty()) Log::Write("attribution: deep link refused: " + why);
    // Must come before the data is moved into the queue. The values are read back from the map, so
    // the log shows what the callback will get, including any the URL's parameters replaced.
    service_.Record("deferred_deeplink_request",
                    {{"clicked_tenjin_link", data["clicked_tenjin_link"]},
                     {"is_first_session", data["is_first_session"]}});
    Note("deferred deep link requested");
    service_.pending_.push_back([cb = std::move(callback), d = std::move(data)] { cb(d); });
}

void AttributionClient::SendEvent(const std::string& name) {
    service_.Record("event", {{"name", name}});
    Note("event " + name);
}

AttributionService& AttributionService::Of(Engine& engine) {
    return engine.Service<AttributionService>();
}

// Clients are held by pointer, so a returned reference stays good when the vector grows. The empty
// key gets one client like any other, and its log line appears only when that client is made.
AttributionClient& AttributionService::ClientFor(const std::string& apiKey) {
    for (auto& c : clients_)
        if (c->apiKey_ == apiKey) return *c;
    if (apiKey.empty()) Log::Write("attribution: no API key set; sessions are only recorded here");
    clients_.push_back(std::unique_ptr<AttributionClient>(new AttributionClient(*this, apiKey)));
    return *clients_.back();
}

void AttributionService::PollEvents(Engine&) {
    // Deliveries queued by a callback wait for the frame after.
    std::vector<std::function<void()>> due;
    // Swapping first leaves pending_ free to grow: a callback that calls GetDeeplink would
    // otherwise push into the vector being looped over and could invalidate the loop.
    due.swap(pending_);
    for (auto& fn : due) fn();
}

// Without an open events log the entry is silently skipped; the callers carry on as usual.
void AttributionService::Record(std::string_view name,
                                const std::vector<std::pair<std::string, std::string>>& p) {
    EventsLog* log = Services::Of(engine_).events();
    if (!log) return;
    EventParams params;
    for (const auto& [k, v] : p) params.emplace_back(k, v);
    log->Append("attribution", name, params);
}

std::string AttributionService::DeepLinkUrl() {
    Services& services = Services::Of(engine_);
    if (!services.deepLink().empty()) return services.deepLink();
    return services.config().String("attribution", "deepLink");
}

}  // namespace wk
