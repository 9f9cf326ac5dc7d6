/*
 * Makes error text printable and turns exceptions thrown by data reading into LoadError.
 */
#include "platform/core/load_error.h"

#include <filesystem>
#include <nlohmann/json.hpp>

namespace wk {

std::string LoadError::Printable(const std::string& text) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Where char is signed, the bytes of UTF-8 letters are negative and would pass for control
        // characters without the cast.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            out += "\\x";
            // High half first, then low: a newline, 0x0a, comes out as \x0a.
            out += kHex[u >> 4];
            out += kHex[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

void RethrowAsLoadError(const std::string& file, const std::string& path) {
    try {
        // Needs an exception in flight: a bare throw without one ends the program.
        throw;
    } catch (const LoadError&) {
        // Keeps the file and path set closer to the fault.
        throw;
    } catch (const nlohmann::json::exception& e) {
        throw LoadError(file, path, e.what());
    } catch (const std::filesystem::filesystem_error& e) {
        throw LoadError(file, path, e.what());
    } catch (const std::out_of_range& e) {  // at(), stoi() and the like on data
        throw LoadError(file, path, e.what());
    } catch (const std::invalid_argument& e) {
        throw LoadError(file, path, e.what());
    } catch (const std::length_error& e) {
        throw LoadError(file, path, e.what());
    }
}

}  // namespace wk
