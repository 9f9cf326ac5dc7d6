#pragma once
// Stage buttons, levels screens and level buttons take their number from their object's name:
// the decimal digits of the name, in order, read as one number ("Stage 3" gives 3, "Level (12)"
// gives 12). A name without digits gives 0.
#include <string_view>

inline int NumberFromName(std::string_view name) {
    int n = 0;
    for (char c : name)
        if (c >= '0' && c <= '9' && n < 100000000) n = n * 10 + (c - '0');
    return n;
}
