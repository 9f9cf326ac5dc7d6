#pragma once
// Handing an address to the system's opener (a browser or a store). The address is checked
// first and passed as a single argument to a spawned program, never through a shell, so no
// address can run a command or be read as an option.
#include <string>
#include <string_view>

namespace wk {

// Why the address must not be opened, or "" when it may: only market:, http: and https:
// (http and https with a host), no control characters, no leading '-'.
std::string CheckAddress(std::string_view address);

// An Android package name: at least two dot-separated names, each a letter then letters,
// digits or '_'. Anything else could smuggle a path or another parameter into a store address.
bool IsPackageName(std::string_view id);

// A desktop has no store app: the https store page a market://details?id=PKG[&referrer=R]
// address stands for, id first and the referrer kept percent-encoded (what is not already
// encoded is encoded). The store app's other parameters mean nothing to the page and are dropped.
// "" when the address is not such a link or the id is not a plain package name (dot-separated
// names of letters, digits and '_', each starting with a letter); `why` then says why.
std::string StorePageFor(std::string_view marketAddress, std::string& why);

// Checks the address and starts `opener` (looked up on PATH) with it as the only argument.
// A market: address opens its https store page instead. Does not wait for the opener. False, with
// one log line, when refused or not started.
bool OpenAddressWith(const std::string& opener, std::string_view address);

}  // namespace wk
