/*
 * Turns a web colour into four bytes: it checks the prefix and the length, reads one or two hex
 * digits per channel, and writes the result only once every digit has passed.
 */
#include "platform/net/html_colour.h"

namespace wk {
namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

bool ParseHtmlColour(std::string_view text, Rgba& out) {
    if (text.empty() || text.front() != '#') return false;
    text.remove_prefix(1);
    const std::size_t n = text.size();
    if (n != 3 && n != 4 && n != 6 && n != 8) return false;

    std::uint8_t channel[4] = {0, 0, 0, 255};
    const bool shortForm = n <= 4;
    const std::size_t width = shortForm ? 1 : 2;
    for (std::size_t i = 0; i * width < n; ++i) {
        int v = 0;
        for (std::size_t k = 0; k < width; ++k) {
            const int d = HexDigit(text[i * width + k]);
            if (d < 0) return false;
            v = v * 16 + d;
        }
        // Multiplying by 17 repeats the digit: 8 becomes 136, which is 0x88, so #888 equals
        // #888888.
        channel[i] = static_cast<std::uint8_t>(shortForm ? v * 17 : v);  // #f → ff
    }
    out = {channel[0], channel[1], channel[2], channel[3]};
    return true;
}

}  // namespace wk
