/*
 * Gates named events on a collection switch and passes them to the engine's events log, or to the
 * debug log when none is open.
 */
#include "platform/sdk/analytics.h"

#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/sdk/services.h"

namespace wk {

Analytics& Analytics::Of(Engine& engine) {
    return engine.Service<Analytics>();
}

bool Analytics::CollectionEnabled() {
    // The setting is read once and kept; a value from SetCollectionEnabled makes this read
    // unnecessary.
    if (!collection_)
        collection_ = Services::Of(engine_).config().Bool("analytics", "collectionEnabled", true);
    return *collection_;
}

bool Analytics::LogEvent(std::string_view name) {
    if (!CollectionEnabled()) return false;
    if (EventsLog* events = Services::Of(engine_).events()) return events->Append(kService, name);
    Log::Write("analytics: " + std::string(name) + " (no events log open)");
    return true;
}

}  // namespace wk
