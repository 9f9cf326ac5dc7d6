#pragma once
// Recipe text → clips. Every mistake is reported as "file:line: message" so the build log
// points straight at the recipe to fix.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "recipe.h"

namespace soundgen {

class ParseError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// `file` is only used in messages. Throws ParseError.
std::vector<Clip> ParseRecipe(const std::string& file, std::string_view text);

}  // namespace soundgen
