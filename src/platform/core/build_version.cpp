#include "platform/core/build_version.h"

// Only this file is built with the version: a new version recompiles one source.
const char* wk::BuildVersion() {
    return WAKEUP_VERSION;
}
