#pragma once
// The manual page, wakeup(6), written from the command line's own definitions, so that it lists
// exactly what --help lists: the build runs `wakeup --manual-page` to make it.
#include <string>

namespace CLI {
class App;
}

namespace app {

// roff (man macros) for `app` and its subcommands. Hidden options (no group) are left out.
std::string ManualPage(const CLI::App& app, const std::string& version);

}  // namespace app
