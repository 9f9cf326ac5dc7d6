/*
 * Holds the waiting reminders in memory and mirrors them to a JSON file. Opening reads the file
 * and drops entries that are broken, past due or over the limit; Schedule and CancelAll change the
 * list and save it. PollEvents takes due reminders off the list, saves, then hands them to a
 * NotificationSender, whose outcome lines it logs on later calls. A failed save leaves the list in
 * memory working.
 */
#include "platform/sdk/notifications.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/atomic_file.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/sdk/notification_sender.h"
#include "platform/sdk/services.h"

namespace wk {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr const char* kDefaultAppName = "Wake-Up Call";

// The game's icon for the desktop: the clock's art in the assets.
std::string AppIconPath() {
    // With error codes a file system failure gives "", meaning no icon, instead of an exception.
    // The path is made absolute because another process will read it, with a working directory of
    // its own.
    std::error_code ec;
    const fs::path icon = paths::Assets() / "art" / "alarmy.svg";
    const fs::path abs = fs::absolute(icon, ec);
    return !ec && fs::exists(abs, ec) ? abs.string() : std::string();
}

// The keys and the colour's r, g, b, a order must match what FromJson reads, since it refuses an
// entry with a key missing.
Json ToJson(const ScheduledNotification& n) {
    const Color& c = n.content.smallIconColor;
    return {{"id", n.id},
            {"due", n.due.ToText()},
            {"title", n.content.title},
            {"text", n.content.text},
            {"largeIcon", n.content.largeIcon},
            {"smallIcon", n.content.smallIcon},
            {"smallIconColor", {c.r, c.g, c.b, c.a}}};
}

// One entry of the file, or why it is not one.
bool FromJson(const Json& j, ScheduledNotification& out, std::string& why) {
    // The comma operator stores the reason and then returns false. After a failure `out` may be
    // half filled, so the caller must discard it.
    if (!j.is_object()) return why = "not an object", false;
    const auto text = [&](const char* name, std::string& field) {
        auto it = j.find(name);
        if (it == j.end() || !it->is_string())
            return why = std::string(name) + " is not text", false;
        field = it->get<std::string>();
        return true;
    };
    auto id = j.find("id");
    // A number written as 3.0 is a float to the parser and is refused, as is "3" in quotes.
    if (id == j.end() || !id->is_number_integer()) return why = "id is not an integer", false;
    out.id = id->get<std::int64_t>();
    std::string due;
    if (!text("due", due)) return false;
    std::optional<DateTime> when = DateTime::Parse(due);
    if (!when) return why = "due is not a date and time", false;
    out.due = *when;
    if (!text("title", out.content.title) || !text("text", out.content.text) ||
        !text("largeIcon", out.content.largeIcon) || !text("smallIcon", out.content.smallIcon))
        return false;
    auto colour = j.find("smallIconColor");
    if (colour == j.end() || !colour->is_array() || colour->size() != 4)
        return why = "smallIconColor is not four numbers", false;
    float* parts[] = {&out.content.smallIconColor.r, &out.content.smallIconColor.g,
                      &out.content.smallIconColor.b, &out.content.smallIconColor.a};
    // An out-of-range part refuses the whole entry; 1.5 is not clamped to 1.
    for (std::size_t i = 0; i < 4; ++i) {
        const Json& v = (*colour)[i];
        if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0 ||
            v.get<double>() > 1)
            return why = "smallIconColor is not four numbers from 0 to 1", false;
        *parts[i] = v.get<float>();
    }
    return true;
}

}  // namespace

LocalNotifications::LocalNotifications(Engine& engine) : engine_(engine) {}
LocalNotifications::~LocalNotifications() = default;

// Opens the schedule as well, so reminders saved by an earlier run are loaded as soon as someone
// asks for the service.
LocalNotifications& LocalNotifications::Of(Engine& engine) {
    LocalNotifications& n = engine.Service<LocalNotifications>();
    n.EnsureOpen();
    return n;
}

fs::path LocalNotifications::DefaultFile() {
    return paths::UserData() / "notifications.json";
}

void LocalNotifications::EnsureOpen() {
    if (!open_) Open(DefaultFile());
}

void LocalNotifications::Open(const fs::path& file) {
    file_ = file;
    open_ = true;
    // A new file starts with a clean record, so its first failed write is logged even if the
    // previous file was failing.
    saveFailing_ = false;
    Load();
}

void LocalNotifications::Load() {
    // Reset before anything can fail, so each early return below leaves a valid empty schedule
    // with ids starting at 1.
    scheduled_.clear();
    nextId_ = 1;
    std::error_code ec;
    if (!fs::exists(file_, ec)) return;
    const std::string where = "notifications: " + file_.string();
    // The size is checked first so that an oversized file is not read into memory.
    const auto size = fs::file_size(file_, ec);
    if (ec || size > kMaxFileBytes) {
        Log::Write(where + ": " + (ec ? ec.message() : "larger than 256 KiB") +
                   "; starting with no reminders");
        return;
    }
    std::ifstream in(file_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, bad JSON comes back as a discarded value, which the next test
    // catches.
    const Json doc = Json::parse(text.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("reminders") ||
        !doc["reminders"].is_array()) {
        Log::Write(where + ": not a schedule of reminders; starting with no reminders");
        return;
    }
    // Taken once, so all entries are judged against the same moment.
    const DateTime now = engine_.WallNow();
    bool dropped = false;
    const Json& list = doc["reminders"];
    for (std::size_t i = 0; i < list.size(); ++i) {
        ScheduledNotification n;
        std::string why;
        if (!FromJson(list[i], n, why)) {
            Log::Write(where + ": /reminders/" + std::to_string(i) + ": " + why + "; dropped");
            dropped = true;
            continue;
        }
        // A reminder due exactly now counts as past, the same comparison PollEvents uses.
        if (n.due <= now) {
            Log::Write("notifications: the reminder \"" + n.content.title + "\" fell due at " +
                       n.due.ToText() + " while the game was closed; dropped");
            dropped = true;
            continue;
        }
        // Tested after the other checks, so entries already dropped do not use up room: of 70
        // entries with 6 past due, the other 64 are all kept.
        if (scheduled_.size() == kMaxScheduled) {
            Log::Write(where + ": more than " + std::to_string(kMaxScheduled) +
                       " reminders; the rest dropped");
            dropped = true;
            break;
        }
        // New ids continue above the highest one kept: 4, 9 and 7 give 10.
        nextId_ = std::max(nextId_, n.id + 1);
        scheduled_.push_back(std::move(n));
    }
    // Writing the shortened list back keeps the same entries from being logged and dropped again
    // at the next start.
    if (dropped) Save();
}

void LocalNotifications::Save() {
    Json list = Json::array();
    for (const ScheduledNotification& n : scheduled_) list.push_back(ToJson(n));
    // Text that is not valid UTF-8 gets replacement characters; with the default handler dump
    // would throw and the whole schedule would go unsaved.
    const std::string text =
        Json{{"reminders", list}}.dump(1, ' ', false, Json::error_handler_t::replace) + "\n";
    std::string why;
    if (WriteAtomically(file_, text, why)) {
        // Cleared on success, so a failure after a good write is logged again.
        saveFailing_ = false;
        return;
    }
    SaveFailed(why);
}

void LocalNotifications::SaveFailed(const std::string& why) {
    // The schedule still works from memory for this run.
    if (!saveFailing_)
        Log::Write("notifications: cannot write " + file_.string() + ": " + why +
                   "; the reminders are kept for this run only");
    saveFailing_ = true;
}

void LocalNotifications::Schedule(double seconds, const NotificationContent& content) {
    EnsureOpen();
    // Ten years: past that a delay is a mistake, and it keeps the date arithmetic in range.
    constexpr double kMaxDelay = 10 * 365.0 * 86400;
    // isfinite is needed for NaN, which compares false both ways and would pass the range tests.
    // The upper limit comes to 315,360,000 s.
    if (!std::isfinite(seconds) || seconds < 0 || seconds > kMaxDelay) {
        Log::Write("notifications: refused a reminder after " + std::to_string(seconds) +
                   " s: the delay must be from 0 to ten years");
        return;
    }
    // The new reminder is refused and the waiting ones stay. The same limit applies in Load, so a
    // full schedule is read back whole.
    if (scheduled_.size() >= kMaxScheduled) {
        Log::Write("notifications: refused a reminder: " + std::to_string(kMaxScheduled) +
                   " are waiting already");
        return;
    }
    // The due time is fixed now as wall time: 3600 s asked for at 22:00 gives 23:00, and setting
    // the computer's clock moves the moment it is shown.
    scheduled_.push_back({nextId_++, engine_.WallNow().AddSeconds(seconds), content});
    Save();
}

void LocalNotifications::CancelAll() {
    EnsureOpen();
    // Nothing to forget means nothing to write, so repeated calls do not touch the disk.
    if (scheduled_.empty()) return;
    scheduled_.clear();
    Save();
}

// Returns the live list; Schedule, CancelAll and PollEvents change it, so iterators into it should
// not be held across them.
const std::vector<ScheduledNotification>& LocalNotifications::scheduled() {
    EnsureOpen();
    return scheduled_;
}

void LocalNotifications::PollEvents(Engine&) {
    // Done before the early returns, because the outcome of the last reminder arrives when the
    // schedule may already be empty.
    if (sender_)
        for (const std::string& line : sender_->Take()) Log::Write(line);
    // Does not open the file itself: until something else has opened the schedule, no reminder is
    // shown.
    if (!open_ || scheduled_.empty()) return;
    const DateTime now = engine_.WallNow();
    std::vector<ScheduledNotification> due;
    for (auto it = scheduled_.begin(); it != scheduled_.end();) {
        if (it->due <= now) {
            due.push_back(std::move(*it));
            it = scheduled_.erase(it);
        } else {
            ++it;
        }
    }
    // Leaves without a write in frames where nothing fell due.
    if (due.empty()) return;
    // Off the schedule on disk before it is shown: a crash now loses a reminder, never shows
    // one twice.
    Save();
    // Created with the first due reminder, so a run without one has no worker thread.
    if (!sender_) sender_ = std::make_unique<NotificationSender>();
    const std::string appName =
        Services::Of(engine_).config().String("notifications", "appName", kDefaultAppName);
    for (const ScheduledNotification& n : due) {
        // Only kAppIcon leads to a file; any other art name is sent without an icon. The small
        // icon and its colour are not passed on.
        const std::string icon = n.content.largeIcon == kAppIcon ? AppIconPath() : std::string();
        sender_->Send({appName, icon, n.content.title, n.content.text});
        ++delivered_;
    }
}

}  // namespace wk
