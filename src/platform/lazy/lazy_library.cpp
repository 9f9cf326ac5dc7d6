/*
 * Loads shared libraries on demand and hands out function addresses from them. Find goes through
 * Open, which tries the load once per Library; both report trouble to Fail, which keeps and logs
 * the first reason. The accessors at the end each own one Library for the whole process, and
 * nothing unloads it, so addresses stay valid.
 */
#include "platform/lazy/lazy_library.h"

#include <dlfcn.h>

#include "platform/core/log.h"

namespace wk::lazy {

bool Library::Open() {
    // A failed load counts as the one try and is not repeated. call_once also makes handle_
    // visible to other threads, so Find reads it without a lock.
    std::call_once(once_, [this] {
        // Lazy binding: only the functions the game calls are ever resolved.
        handle_ = dlopen(soname_, RTLD_LAZY | RTLD_LOCAL);
        if (handle_) {
            opened_.store(true, std::memory_order_release);
        } else {
            // dlerror reports the latest failure and clears it, so it is read once, right after
            // dlopen.
            const char* why = dlerror();
            Fail(std::string(soname_) + " cannot be loaded, so there is no " + neededFor_ + ": " +
                 (why ? why : "unknown error"));
        }
    });
    return opened();
}

void* Library::Find(const char* symbol) {
    if (!Open()) return nullptr;
    void* address = dlsym(handle_, symbol);
    if (!address)
        Fail(std::string(soname_) + " has no " + symbol + ", so there is no " + neededFor_ +
             " (a different version of the library?)");
    return address;
}

void Library::Fail(std::string why) {
    {
        std::lock_guard lock(failureMutex_);
        if (!failure_.empty()) return;  // the first reason is the one to mend
        failure_ = why;
    }
    // Logging happens after the lock is released, so failure() is not held up by it.
    Log::Write(why);
}

const char* Library::failure() const {
    std::lock_guard lock(failureMutex_);
    // Set once and never changed after, so a reason handed out stays valid.
    return failure_.empty() ? "" : failure_.c_str();
}

const char* FailureText(const Library& lib) {
    const char* why = lib.failure();
    return *why ? why : "a library the game needs cannot be loaded";
}

Library& Sdl() {
    static Library lib("libSDL2-2.0.so.0", "window, picture or sound");
    return lib;
}
Library& SdlImage() {
    static Library lib("libSDL2_image-2.0.so.0", "picture loading");
    return lib;
}
Library& SdlTtf() {
    static Library lib("libSDL2_ttf-2.0.so.0", "text drawing");
    return lib;
}
Library& SdlMixer() {
    static Library lib("libSDL2_mixer-2.0.so.0", "sound");
    return lib;
}
Library& Curl() {
    static Library lib("libcurl.so.4", "network");
    return lib;
}
Library& Dbus() {
    static Library lib("libdbus-1.so.3", "desktop notification");
    return lib;
}

}  // namespace wk::lazy
