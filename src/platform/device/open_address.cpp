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

extern char** environ;

namespace wk {
namespace {

constexpr std::size_t kMaxAddress = 8192;

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool HasControlCharacter(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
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

}  // namespace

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
    const std::string arg(address);
    std::vector<char*> argv = {const_cast<char*>(opener.c_str()), const_cast<char*>(arg.c_str()),
                               nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The opener must not inherit the game's files and sockets.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    // Its own session, so a browser it starts outlives the game and ignores its terminal.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);

    pid_t pid = 0;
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
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace wk
