// libcurl: downloads and service requests. Opened on first use (see lazy_library.h).
#define CURL_DISABLE_TYPECHECK  // the checking macros would hide the functions defined here
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <thread>

#include "platform/lazy/lazy_library.h"

namespace {

// Without libcurl a transfer loop still waits between rounds instead of spinning.
CURLMcode NoPoll(int timeoutMs) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::clamp(timeoutMs, 0, 1000)));
    return CURLM_INTERNAL_ERROR;
}

}  // namespace

#define WK_LAZY(ret, name, params, args, fallback) \
    WK_LAZY_FUNCTION(wk::lazy::Curl(), ret, name, params, args, fallback)
#define WK_LAZY_VOID(name, params, args) WK_LAZY_VOID_FUNCTION(wk::lazy::Curl(), name, params, args)

extern "C" {
// clang-format off
WK_LAZY_VOID(curl_easy_cleanup, (CURL* curl), (curl))
WK_LAZY(CURL*, curl_easy_init, (), (), nullptr)
WK_LAZY(const char*, curl_easy_strerror, (CURLcode a0), (a0), wk::lazy::FailureText(wk::lazy::Curl()))
WK_LAZY(CURLcode, curl_global_init, (long flags), (flags), CURLE_FAILED_INIT)
WK_LAZY(CURLMcode, curl_multi_add_handle, (CURLM* multi_handle, CURL* curl_handle), (multi_handle, curl_handle), CURLM_INTERNAL_ERROR)
WK_LAZY(CURLMcode, curl_multi_cleanup, (CURLM* multi_handle), (multi_handle), CURLM_INTERNAL_ERROR)
WK_LAZY(CURLMsg*, curl_multi_info_read, (CURLM* multi_handle, int* msgs_in_queue), (multi_handle, msgs_in_queue), nullptr)
WK_LAZY(CURLM*, curl_multi_init, (), (), nullptr)
WK_LAZY(CURLMcode, curl_multi_perform, (CURLM* multi_handle, int* running_handles), (multi_handle, running_handles), CURLM_INTERNAL_ERROR)
WK_LAZY(CURLMcode, curl_multi_poll, (CURLM* multi_handle, struct curl_waitfd* extra_fds, unsigned int extra_nfds, int timeout_ms, int* ret), (multi_handle, extra_fds, extra_nfds, timeout_ms, ret), NoPoll(timeout_ms))
WK_LAZY(CURLMcode, curl_multi_remove_handle, (CURLM* multi_handle, CURL* curl_handle), (multi_handle, curl_handle), CURLM_INTERNAL_ERROR)
WK_LAZY(CURLMcode, curl_multi_wakeup, (CURLM* multi_handle), (multi_handle), CURLM_INTERNAL_ERROR)
// clang-format on

}  // extern "C"

// The two variadic ones take one argument after the option; its type follows from the option's
// number, as libcurl itself reads it. Their signatures are libcurl's own (an enum before the
// "..."), which clang warns about; libcurl's va_start does the same.
#ifdef __clang__
#pragma clang diagnostic ignored "-Wvarargs"
#endif
extern "C" CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
    using SetOpt = CURLcode (*)(CURL*, CURLoption, ...);
    static const auto fn = reinterpret_cast<SetOpt>(wk::lazy::Curl().Find("curl_easy_setopt"));
    if (!fn) return CURLE_FAILED_INIT;
    va_list ap;
    va_start(ap, option);
    CURLcode result;
    if (option < CURLOPTTYPE_OBJECTPOINT)
        result = fn(curl, option, va_arg(ap, long));
    else if (option < CURLOPTTYPE_FUNCTIONPOINT || option >= CURLOPTTYPE_BLOB)
        result = fn(curl, option, va_arg(ap, void*));
    else if (option < CURLOPTTYPE_OFF_T)
        result = fn(curl, option, va_arg(ap, void (*)()));
    else
        result = fn(curl, option, va_arg(ap, curl_off_t));
    va_end(ap);
    return result;
}

extern "C" CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
    using GetInfo = CURLcode (*)(CURL*, CURLINFO, ...);
    static const auto fn = reinterpret_cast<GetInfo>(wk::lazy::Curl().Find("curl_easy_getinfo"));
    if (!fn) return CURLE_FAILED_INIT;
    va_list ap;
    va_start(ap, info);
    const CURLcode result = fn(curl, info, va_arg(ap, void*));  // always a place to write to
    va_end(ap);
    return result;
}
