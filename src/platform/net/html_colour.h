#pragma once
// Colours written the way web pages and remote settings write them.
#include <cstdint>
#include <string_view>

namespace wk {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

// "#RGB", "#RGBA", "#RRGGBB" or "#RRGGBBAA" (hex digits in either case; alpha defaults to
// opaque). Returns false and leaves out unchanged when the text is anything else.
bool ParseHtmlColour(std::string_view text, Rgba& out);

}  // namespace wk
