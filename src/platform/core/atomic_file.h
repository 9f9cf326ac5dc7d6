#pragma once
// Replacing a file all at once: a reader, or the next run after a crash, sees the old text or
// the new, never half of it.
#include <filesystem>
#include <string>

namespace wk {

// Writes `text` to a fresh temporary beside `file`, flushes it to disk and renames it over
// `file`. False with the system's reason in `why`; `file` is then as it was.
bool WriteAtomically(const std::filesystem::path& file, const std::string& text, std::string& why);

}  // namespace wk
