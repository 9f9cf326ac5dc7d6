#include "platform/core/load_error.h"

#include <filesystem>
#include <nlohmann/json.hpp>

namespace wk {

void RethrowAsLoadError(const std::string& file, const std::string& path) {
    try {
        throw;
    } catch (const LoadError&) {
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
