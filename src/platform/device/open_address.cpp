/*
 * Vets an address and starts an external program on it. OpenAddressWith drives the sequence:
 * CheckAddress refuses bad input, StorePageFor rewrites a market address into a web page, and only
 * then is a child process spawned. Refusals travel as text, where an empty reason means success,
 * and OpenAddressWith is the one place that logs them. The functions keep no state between calls;
 * what outlives a successful call is the child and the detached thread that waits for it.
 */
#include "platform/device/open_address.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/core/log.h"

// POSIX leaves this declaration to the program. It is passed to the spawn so that the opener gets
// the game's own environment.
extern char** environ;

namespace wk {
namespace {

constexpr std::size_t kMaxAddress = 8192;

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool HasControlCharacter(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Unsigned matters: where char is signed, every byte of a non-ASCII character would be
        // negative and count as below 0x20.
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c == 0x7F) return true;
        // C1 controls (U+0080..U+009F) in UTF-8.
        if (c == 0xC2 && i + 1 < s.size()) {
            const auto d = static_cast<unsigned char>(s[i + 1]);
            if (d >= 0x80 && d <= 0x9F) return true;
        }
    }
    return false;
}

bool IsMarket(std::string_view address) {
    std::string scheme;
    // substr stops at the end of a shorter address, which then simply fails to match.
    for (char c : address.substr(0, 7)) scheme += Lower(c);
    return scheme == "market:";
}

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsHex(char c) {
    return IsDigit(c) || (Lower(c) >= 'a' && Lower(c) <= 'f');
}

// Percent-encodes what is not unreserved, leaving existing %XX escapes (and '+') as they are.
std::string KeepEncoded(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // Without this test "%20" would turn into "%2520". A '%' not followed by two hex digits is
        // encoded itself, so "100%" becomes "100%25".
        const bool escape =
            c == '%' && i + 2 < value.size() && IsHex(value[i + 1]) && IsHex(value[i + 2]);
        if (IsLetter(c) || IsDigit(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '+' ||
            escape) {
            out += c;
        } else {
            // The byte must be unsigned before it is split into two table indexes: '=' is 0x3D and
            // gives "%3D".
            const auto b = static_cast<unsigned char>(c);
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        }
    }
    return out;
}

}  // namespace

bool IsPackageName(std::string_view id) {
    if (id.empty() || id.size() > 255) return false;
    int names = 0;
    std::size_t start = 0;
    // The <= lets a trailing dot be seen: in "com.game." start reaches 9, the size, and the empty
    // last name is refused. Without such a dot, start ends at size + 1 and the loop stops.
    while (start <= id.size()) {
        std::size_t end = id.find('.', start);
        if (end == std::string_view::npos) end = id.size();
        const std::string_view name = id.substr(start, end - start);
        if (name.empty() || !IsLetter(name.front())) return false;
        for (char c : name)
            if (!IsLetter(c) && !IsDigit(c) && c != '_') return false;
        ++names;
        start = end + 1;
    }
    return names >= 2;
}

std::string StorePageFor(std::string_view address, std::string& why) {
    why.clear();
    constexpr std::string_view kPrefix = "market://details?";
    // The scheme matches in any case, but "//details?" must match exactly. IsMarket comes first
    // because it guarantees the seven characters that substr(7, ...) skips.
    if (!IsMarket(address) || address.substr(7, kPrefix.size() - 7) != kPrefix.substr(7)) {
        why = "not a market://details? address";
        return {};
    }
    std::string_view query = address.substr(kPrefix.size());
    if (query.find('#') != std::string_view::npos) {
        why = "store address has a fragment";
        return {};
    }
    std::string_view id, referrer;
    bool haveId = false, haveReferrer = false;
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view param = query.substr(0, amp);
        // A trailing '&' leaves an empty query and ends the loop; "&&" yields an empty parameter,
        // which matches neither name and is skipped.
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        const std::size_t eq = param.find('=');
        const std::string_view name = param.substr(0, eq);
        const std::string_view value =
            eq == std::string_view::npos ? std::string_view{} : param.substr(eq + 1);
        if (name == "id" || name == "referrer") {
            bool& seen = name == "id" ? haveId : haveReferrer;
            // A repeated parameter is refused rather than letting the first or last one win. The
            // flags, not the values, record presence, so a second empty "id=" counts too.
            if (seen) {
                why = "store address names " + std::string(name) + " twice";
                return {};
            }
            seen = true;
            (name == "id" ? id : referrer) = value;
        }
    }
    if (!haveId) {
        why = "store address has no id";
        return {};
    }
    // This also covers "id" with no value. Once it passes, the id holds only letters, digits, '_'
    // and '.', so it goes into the page address unencoded.
    if (!IsPackageName(id)) {
        why = "store address id is not a package name";
        return {};
    }
    std::string page = "https://play.google.com/store/apps/details?id=" + std::string(id);
    // The value runs from the first '=' to the next '&', so "referrer=a=b%20c" is appended as
    // "a%3Db%20c".
    if (haveReferrer) page += "&referrer=" + KeepEncoded(referrer);
    return page;
}

std::string CheckAddress(std::string_view address) {
    if (address.empty()) return "empty address";
    if (address.size() > kMaxAddress) return "address too long";
    if (address.front() == '-') return "address starts with '-'";
    if (HasControlCharacter(address)) return "address contains control characters";

    const std::size_t colon = address.find(':');
    if (colon == std::string_view::npos) return "address has no scheme";
    std::string scheme;
    for (char c : address.substr(0, colon)) scheme += Lower(c);
    const std::string_view rest = address.substr(colon + 1);
    if (scheme == "http" || scheme == "https") {
        if (rest.size() < 3 || rest.substr(0, 2) != "//" || rest[2] == '/')
            return "address has no host";
        return {};
    }
    if (scheme == "market") return rest.empty() ? "address is empty after the scheme" : "";
    return "scheme not allowed";
}

bool OpenAddressWith(const std::string& opener, std::string_view address) {
    if (std::string why = CheckAddress(address); !why.empty()) {
        // The address itself is not logged: it may carry the very characters refused.
        Log::Write("OpenAddress refused: " + why);
        return false;
    }
    std::string arg(address);
    if (IsMarket(address)) {
        std::string why;
        // CheckAddress lets any non-empty market address through, so this second check can still
        // refuse one.
        arg = StorePageFor(address, why);
        if (arg.empty()) {
            Log::Write("OpenAddress refused: " + why);
            return false;
        }
    }
    // The program name goes in as argv[0] and the list must end in a null pointer. Both strings
    // outlive the spawn call, which does not write to them.
    std::vector<char*> argv = {const_cast<char*>(opener.c_str()), const_cast<char*>(arg.c_str()),
                               nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The opener must not inherit the game's files and sockets.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    // A signal mask survives exec, so without an empty one the opener would start with whatever
    // signals the calling thread has blocked.
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    // Its own session, so a browser it starts outlives the game and ignores its terminal.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);

    pid_t pid = 0;
    // The error code is the return value, not errno, which is why strerror is given err below.
    const int err = posix_spawnp(&pid, opener.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) {
        Log::Write("OpenAddress: could not start " + opener + ": " + std::strerror(err));
        return false;
    }
    // Reaped in the background so the opener leaves no zombie and the caller never waits.
    std::thread([pid] {
        int status = 0;
        // A signal can interrupt the wait, so EINTR retries; any other error ends the loop. pid is
        // captured by value because the thread outlives this call.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace wk
