/*
 * Fetches URLs on one worker thread that drives several curl transfers at once. Each request has a
 * State shared by its handle and the worker: Enqueue queues it and wakes the worker, Run starts
 * it, the curl callbacks gather bytes, Complete fills in the results and Finish publishes them by
 * setting done. The handle reads results only after seeing done, so they need no lock; the queue
 * is what the mutex guards. Dropping a handle just raises a flag that the worker notices later.
 */
#include "platform/net/http_client.h"

#include <SDL.h>
#include <SDL_image.h>
#include <curl/curl.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace wk {

// Held through shared_ptr by the handle and by the worker, so dropping the handle in the middle of
// a transfer leaves the worker with a valid object.
struct HttpRequest::State {
    State(std::string u, Kind k) : url(std::move(u)), kind(k) {}
    const std::string url;
    const Kind kind;
    std::atomic<bool> abandoned{false};
    std::atomic<bool> done{false};
    // Written by the worker before `done`, read by the main thread after it.
    std::string error;
    std::string body;
    long status = 0;
    SurfacePtr picture;
};

namespace {

const std::string kEmpty;
constexpr std::size_t kMaxActiveTransfers = 4;
// How long the worker sleeps without news; bounds how late an abandoned transfer is noticed.
constexpr int kPollMs = 250;

void InitLibrariesOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        // Loads the decoders up front so that workers never race to initialise them.
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    });
}

// The release store pairs with the acquire load in Done(), making the error and every field
// written earlier visible to the reader. It must therefore be the worker's last write to the
// State.
void Finish(HttpRequest::State& st, std::string error) {
    st.error = std::move(error);
    st.done.store(true, std::memory_order_release);
}

}  // namespace

// ---- handle -------------------------------------------------------------------------------

HttpRequest::HttpRequest(std::shared_ptr<State> state) : state_(std::move(state)) {}

HttpRequest::~HttpRequest() {
    state_->abandoned.store(true, std::memory_order_relaxed);
}

bool HttpRequest::Done() const {
    return state_->done.load(std::memory_order_acquire);
}

const HttpRequest::State* HttpRequest::Ready() const {
    return Done() ? state_.get() : nullptr;
}

const std::string& HttpRequest::Error() const {
    const State* s = Ready();
    return s ? s->error : kEmpty;
}
long HttpRequest::Status() const {
    const State* s = Ready();
    return s ? s->status : 0;
}
const std::string& HttpRequest::Text() const {
    const State* s = Ready();
    return s ? s->body : kEmpty;
}
SDL_Surface* HttpRequest::Picture() const {
    const State* s = Ready();
    return s ? s->picture.get() : nullptr;
}
int HttpRequest::Width() const {
    SDL_Surface* p = Picture();
    return p ? p->w : 0;
}
int HttpRequest::Height() const {
    SDL_Surface* p = Picture();
    return p ? p->h : 0;
}
// Moves the pointer out of the shared state, so afterwards Picture() is null, Width() and Height()
// are 0, and a second call returns null.
SurfacePtr HttpRequest::TakePicture() {
    return Done() ? std::move(state_->picture) : nullptr;
}
const std::string& HttpRequest::Url() const {
    return state_->url;
}
HttpRequest::Kind HttpRequest::GetKind() const {
    return state_->kind;
}

// ---- worker -------------------------------------------------------------------------------

struct HttpClient::Impl {
    struct Transfer {
        std::shared_ptr<HttpRequest::State> state;
        CURL* easy = nullptr;
        std::size_t cap = 0;
        bool tooLarge = false;
        const std::atomic<bool>* stopping = nullptr;
        std::string body;
        char errbuf[CURL_ERROR_SIZE] = {};
    };

    explicit Impl(const HttpLimits& l) : limits(l), multi(curl_multi_init()) {}

    static size_t OnData(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        // body never grows past cap, so the subtraction cannot wrap, whereas adding n to the size
        // could. With a cap of 1048576 and 1048000 bytes held, a chunk of 576 still fits and one
        // of 577 ends the transfer. The flag lets Complete tell this from any other write error.
        if (n > t->cap - t->body.size()) {
            t->tooLarge = true;
            return 0;  // aborts the transfer with a write error
        }
        t->body.append(data, n);
        return n;
    }

    // A nonzero result makes curl end the transfer with CURLE_ABORTED_BY_CALLBACK, which Complete
    // reports as "cancelled". curl calls this only because Start sets NOPROGRESS to 0.
    static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        auto* t = static_cast<Transfer*>(user);
        return (t->state->abandoned.load(std::memory_order_relaxed) ||
                t->stopping->load(std::memory_order_relaxed))
                   ? 1
                   : 0;
    }

    // Both failure paths call Finish, so a routine awaiting the handle is released even when no
    // transfer ever begins. Run relies on that and ignores the return value.
    bool Start(std::shared_ptr<HttpRequest::State> st) {
        auto t = std::make_unique<Transfer>();
        t->state = std::move(st);
        t->cap = t->state->kind == HttpRequest::Kind::Picture ? limits.pictureBytes
                                                              : limits.documentBytes;
        t->stopping = &stopping;
        CURL* e = t->easy = curl_easy_init();
        if (!e) {
            // The reason says more when libcurl itself could not be loaded.
            Finish(*t->state, std::string("could not start the transfer: ") +
                                  curl_easy_strerror(CURLE_FAILED_INIT));
            return false;
        }
        curl_easy_setopt(e, CURLOPT_URL, t->state->url.c_str());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, limits.maxRedirects);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(limits.connectTimeout.count()));
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.totalTimeout.count()));
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);  // signals and worker threads do not mix
        // Compressed bodies are accepted; the cap counts the decoded bytes the callback sees.
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
        // Refuses a declared oversized body before any of it arrives.
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->cap));
        curl_easy_setopt(e, CURLOPT_USERAGENT, "WakeUpCall/1.0");
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::OnData);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Impl::OnProgress);
        curl_easy_setopt(e, CURLOPT_XFERINFODATA, t.get());
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errbuf);
        if (curl_multi_add_handle(multi, e) != CURLM_OK) {
            curl_easy_cleanup(e);
            Finish(*t->state, "could not start the transfer");
            return false;
        }
        // Only the owning pointer moves; the Transfer stays at its address, so the pointers given
        // to curl for the callbacks and errbuf hold until Remove.
        active.emplace(e, std::move(t));
        return true;
    }

    // The size check comes first because curl reports the abort from OnData as a plain write
    // error. A document keeps its body even on failure, so the text of a 404 page can still be
    // read; a picture is decoded only after a clean 2xx answer and while its handle is still held.
    void Complete(Transfer& t, CURLcode result) {
        HttpRequest::State& st = *t.state;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &st.status);
        std::string error;
        if (t.tooLarge || result == CURLE_FILESIZE_EXCEEDED)
            error = "response too large (limit " + std::to_string(t.cap) + " bytes)";
        else if (result == CURLE_ABORTED_BY_CALLBACK)
            error = "cancelled";
        else if (result != CURLE_OK)
            error = t.errbuf[0] ? t.errbuf : curl_easy_strerror(result);
        else if (st.status < 200 || st.status > 299)
            error = "HTTP " + std::to_string(st.status);

        if (st.kind == HttpRequest::Kind::Document) {
            st.body = std::move(t.body);
        } else if (error.empty() && !st.abandoned.load(std::memory_order_relaxed)) {
            DecodedPicture pic = DecodePicture(t.body, limits.maxPictureSide);
            error = std::move(pic.error);
            st.picture = std::move(pic.surface);
        }
        Finish(st, std::move(error));
    }

    // The curl handle goes before the map entry, since it points into the Transfer that erase
    // destroys.
    void Remove(CURL* e) {
        curl_multi_remove_handle(multi, e);
        curl_easy_cleanup(e);
        active.erase(e);
    }

    // Each round takes new requests, starts them, drives all transfers, collects the finished ones
    // and then sleeps. The lock covers only the move out of the queue, so Enqueue never waits for
    // the network or for a decode.
    void Run() {
        for (;;) {
            std::vector<std::shared_ptr<HttpRequest::State>> incoming;
            {
                std::lock_guard lock(mutex);
                if (stopping.load()) break;
                // Counts the requests taken in this round as well: with three active and five
                // queued, one is taken and four wait for a free place.
                while (!queue.empty() && active.size() + incoming.size() < kMaxActiveTransfers) {
                    incoming.push_back(std::move(queue.front()));
                    queue.pop_front();
                }
            }
            for (auto& st : incoming) {
                if (st->abandoned.load())
                    Finish(*st, "cancelled");
                else
                    Start(std::move(st));
            }

            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                CURL* e = msg->easy_handle;
                const CURLcode result = msg->data.result;  // msg dies with the next multi call
                auto it = active.find(e);
                if (it != active.end()) Complete(*it->second, result);
                Remove(e);
            }
            // Returns early on socket activity or on curl_multi_wakeup. It also sleeps when there
            // are no transfers at all, so an idle worker does not spin.
            curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr);
        }

        // Finishes whatever is left, active first and then queued, so no handle that outlives the
        // client waits forever.
        while (!active.empty()) {
            auto it = active.begin();
            Finish(*it->second->state, "cancelled");
            Remove(it->first);
        }
        std::lock_guard lock(mutex);
        for (auto& st : queue) Finish(*st, "cancelled");
        queue.clear();
    }

    // Refers to the client's limits_, which is declared before impl_ and so outlives it.
    const HttpLimits& limits;
    CURLM* multi;
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    std::deque<std::shared_ptr<HttpRequest::State>> queue;        // guarded by mutex
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> active;  // worker only
    std::thread worker;
};

// ---- client -------------------------------------------------------------------------------

HttpClient::HttpClient(HttpLimits limits) : limits_(limits) {
    // Must come before Impl is built, because its constructor already calls curl_multi_init.
    InitLibrariesOnce();
    impl_ = std::make_unique<Impl>(limits_);
    impl_->worker = std::thread([impl = impl_.get()] {
        impl->Run();
        // SDL keeps per-thread data (the error text of a failed decode) that only threads of
        // its own free on exit.
        SDL_TLSCleanup();
    });
}

HttpClient::~HttpClient() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping.store(true);
    }
    // The wakeup cuts the worker's sleep short. The multi handle may be cleaned up only after the
    // join, as the worker uses it until Run returns.
    curl_multi_wakeup(impl_->multi);
    impl_->worker.join();
    curl_multi_cleanup(impl_->multi);
}

HttpRequestPtr HttpClient::GetDocument(std::string url) {
    return Enqueue(std::move(url), HttpRequest::Kind::Document);
}

HttpRequestPtr HttpClient::GetPicture(std::string url) {
    return Enqueue(std::move(url), HttpRequest::Kind::Picture);
}

HttpRequestPtr HttpClient::Enqueue(std::string url, HttpRequest::Kind kind) {
    auto state = std::make_shared<HttpRequest::State>(std::move(url), kind);
    // The constructor is private, so make_shared cannot reach it.
    HttpRequestPtr handle(new HttpRequest(state));
    {
        std::lock_guard lock(impl_->mutex);
        impl_->queue.push_back(std::move(state));
    }
    curl_multi_wakeup(impl_->multi);
    return handle;
}

}  // namespace wk
