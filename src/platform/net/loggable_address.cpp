/*
 * Builds the loggable form by plain searches in the text, with "?…" standing in for whatever query
 * or fragment was cut off.
 */
#include "platform/net/loggable_address.h"

#include <algorithm>

namespace wk {

std::string LoggableAddress(std::string_view address) {
    std::string_view rest = address;
    std::string out;
    if (std::size_t scheme = rest.find("://"); scheme != std::string_view::npos) {
        out = std::string(rest.substr(0, scheme + 3));
        rest.remove_prefix(scheme + 3);
        // user:password@ before the host
        std::size_t hostEnd = std::min(rest.find('/'), rest.size());
        // The last '@' ends the user part, so a password that itself holds one goes whole.
        if (std::size_t at = rest.substr(0, hostEnd).rfind('@'); at != std::string_view::npos)
            rest.remove_prefix(at + 1);
    }
    std::size_t cut = std::min(rest.find('?'), rest.find('#'));
    out += rest.substr(0, std::min(cut, rest.size()));
    if (cut < rest.size()) out += "?…";
    return out;
}

}  // namespace wk
