/*
 * Runs a single worker that takes notifications off a queue one by one, makes the D-Bus call for
 * each and stores a line saying how it went. The queue, the outcome lines and the stop flag are
 * shared between threads and guarded by mutex_. The connection and its address have no lock: the
 * worker alone uses them until the destructor has joined it. Deliver connects when first needed
 * and keeps the connection for later notifications.
 */
#include "platform/sdk/notification_sender.h"

#include <dbus/dbus.h>

#include <cstdlib>

namespace wk {
namespace {

// The bus name and the interface are spelled alike, so NotifyCall passes this for both.
constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";

DBusConnection* Conn(void* p) {
    return static_cast<DBusConnection*>(p);
}

// Appends {"name": <string>} to an a{sv} being built.
void AddStringHint(DBusMessageIter& dict, const char* name, const char* value) {
    DBusMessageIter entry, variant;
    dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    // libdbus takes the address of the value, so a string is passed as a pointer to its char
    // pointer. Containers must be closed in the reverse order of opening.
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &name);
    dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "s", &variant);
    dbus_message_iter_append_basic(&variant, DBUS_TYPE_STRING, &value);
    dbus_message_iter_close_container(&entry, &variant);
    dbus_message_iter_close_container(&dict, &entry);
}

// Builds the Notify call; the caller owns the message and must unref it. Arguments go by position,
// so their order and types have to stay as they are: three strings follow the app name and the
// replaced id, then actions, hints and the timeout.
DBusMessage* NotifyCall(const DesktopNotification& n) {
    DBusMessage* msg = dbus_message_new_method_call(kService, kPath, kService, "Notify");
    if (!msg) return nullptr;
    const char* app = n.appName.c_str();
    // Zero asks for a new notification instead of replacing one already on screen.
    const dbus_uint32_t replaces = 0;
    // A file icon goes as a URI; the hint carries the plain path for servers that want that.
    const std::string iconUri = n.iconPath.empty() ? "" : "file://" + n.iconPath;
    const char* icon = iconUri.c_str();
    const char* summary = n.title.c_str();
    const char* body = n.text.c_str();
    const dbus_int32_t expire = -1;  // the server's default

    DBusMessageIter args, actions, hints;
    dbus_message_iter_init_append(msg, &args);
    dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &app);
    dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &replaces);
    dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &icon);
    dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &summary);
    dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &body);
    // No actions are offered, but the empty array must still be there to hold its place in the
    // signature.
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "s", &actions);
    dbus_message_iter_close_container(&args, &actions);
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &hints);
    if (!n.iconPath.empty()) AddStringHint(hints, "image-path", n.iconPath.c_str());
    dbus_message_iter_close_container(&args, &hints);
    dbus_message_iter_append_basic(&args, DBUS_TYPE_INT32, &expire);
    return msg;
}

}  // namespace

NotificationSender::NotificationSender() {
    // Has to come before the worker starts, since libdbus is then used from more than one thread.
    dbus_threads_init_default();
    worker_ = std::thread([this] { Run(); });
}

NotificationSender::~NotificationSender() {
    {
        // Setting the flag under the lock keeps it from slipping in between the worker's check of
        // the condition and its going to sleep, where the wake-up would be missed.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // The join comes before the connection is closed, because Deliver may still be using it.
    worker_.join();
    if (connection_) {
        // A private connection has to be closed explicitly before its last reference is dropped.
        dbus_connection_close(Conn(connection_));
        dbus_connection_unref(Conn(connection_));
    }
}

void NotificationSender::Send(DesktopNotification n) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(n));
    }
    wake_.notify_all();
}

std::vector<std::string> NotificationSender::Take() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    out.swap(outcomes_);
    return out;
}

void NotificationSender::Run() {
    for (;;) {
        DesktopNotification n;
        {
            std::unique_lock lock(mutex_);
            // The condition covers both spurious wake-ups and a Send that came before the worker
            // began to wait.
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // Reminders still queued at the end are lost with the run, as on a phone that is off.
            if (stopping_) return;
            n = std::move(queue_.front());
            queue_.pop_front();
        }
        // Called with the lock released, so Send and Take do not wait while the bus is slow.
        std::string outcome = Deliver(n);
        std::lock_guard lock(mutex_);
        outcomes_.push_back(std::move(outcome));
    }
}

// Returns one line for the log on every path. A failure carries the whole reminder and the reason,
// as in "Reminder: Title: Text (no session bus)", so its text is not lost.
std::string NotificationSender::Deliver(const DesktopNotification& n) {
    const std::string asLog = "Reminder: " + n.title + ": " + n.text;
    const char* env = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string address = env ? env : "";
    if (address.empty()) return asLog + " (no session bus)";

    // The address is read anew for each notification; a connection to another address, or one that
    // has dropped, is given up and opened again below.
    if (connection_ &&
        (connectedTo_ != address || !dbus_connection_get_is_connected(Conn(connection_)))) {
        dbus_connection_close(Conn(connection_));
        dbus_connection_unref(Conn(connection_));
        connection_ = nullptr;
    }
    DBusError err;
    // One error object serves both calls: a call that succeeds leaves it unset, and each failing
    // branch that set it frees it before returning.
    dbus_error_init(&err);
    if (!connection_) {
        DBusConnection* c = dbus_connection_open_private(address.c_str(), &err);
        if (!c) {
            std::string why = err.message ? err.message : "cannot connect";
            dbus_error_free(&err);
            return asLog + " (session bus unreachable: " + why + ")";
        }
        // Losing the bus must not end the game; the check above reconnects at the next
        // notification.
        dbus_connection_set_exit_on_disconnect(c, FALSE);
        // dbus_bus_register would wait up to libdbus's default of 25 s; Hello is the same call
        // with our own timeout.
        DBusMessage* hello = dbus_message_new_method_call(
            "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello");
        DBusMessage* reply =
            hello ? dbus_connection_send_with_reply_and_block(c, hello, kCallTimeoutMs, &err)
                  : nullptr;
        if (hello) dbus_message_unref(hello);
        if (!reply) {
            std::string why = err.message ? err.message : "no answer";
            dbus_error_free(&err);
            dbus_connection_close(c);
            dbus_connection_unref(c);
            return asLog + " (session bus unreachable: " + why + ")";
        }
        dbus_message_unref(reply);
        // Stored only once Hello is answered, so connection_ never holds a connection the bus has
        // not accepted.
        connection_ = c;
        connectedTo_ = address;
    }

    DBusMessage* call = NotifyCall(n);
    if (!call) return asLog + " (out of memory)";
    DBusMessage* reply =
        dbus_connection_send_with_reply_and_block(Conn(connection_), call, kCallTimeoutMs, &err);
    dbus_message_unref(call);
    if (!reply) {
        // Both errors mean that nobody owns the service's name on the bus. The connection itself
        // is kept for the next notification.
        const bool noService = dbus_error_has_name(&err, DBUS_ERROR_SERVICE_UNKNOWN) ||
                               dbus_error_has_name(&err, DBUS_ERROR_NAME_HAS_NO_OWNER);
        std::string why =
            noService ? "no notification service" : (err.message ? err.message : "no answer");
        dbus_error_free(&err);
        return asLog + " (" + why + ")";
    }
    dbus_message_unref(reply);
    return "Reminder shown on the desktop: " + n.title;
}

}  // namespace wk
