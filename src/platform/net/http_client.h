#pragma once
// HTTP GET of documents and pictures off the main thread. Requests are handles that routines can
// await (Done() is polled once per frame); their results are read on the main thread once done.
// Dropping the last reference to a handle abandons the download and frees everything it holds.
//
// Limits: http and https only (redirects too, at most maxRedirects), TLS verified, connect and
// total timeouts, and a byte cap checked as data arrives so an endless body is cut off.
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "platform/core/async_op.h"
#include "platform/net/picture.h"

struct SDL_Surface;

namespace wk {

struct HttpLimits {
    std::chrono::milliseconds connectTimeout{10'000};
    std::chrono::milliseconds totalTimeout{30'000};
    std::size_t documentBytes = std::size_t{1} << 20;
    std::size_t pictureBytes = std::size_t{4} << 20;
    long maxRedirects = 5;
    int maxPictureSide = 4096;
};

class HttpRequest final : public AsyncOp {
  public:
    enum class Kind { Document, Picture };

    ~HttpRequest() override;
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    bool Done() const override;

    // The accessors below read empty values until Done().
    bool Ok() const { return Done() && Error().empty(); }
    // Empty on success; otherwise e.g. "HTTP 404", "response too large (limit 1048576 bytes)",
    // "picture too large (...)", or curl's own description of a network failure.
    const std::string& Error() const;
    // Status of the final response; 0 when there was none.
    long Status() const;
    // The body of a document (pictures keep only the decoded surface).
    const std::string& Text() const;
    // The decoded picture, owned by this handle; null for documents and on failure.
    SDL_Surface* Picture() const;
    int Width() const;
    int Height() const;
    // Hands the picture over (e.g. to keep it after the handle is dropped).
    SurfacePtr TakePicture();

    const std::string& Url() const;
    Kind GetKind() const;

    struct State;  // shared with the worker until the transfer ends

  private:
    friend class HttpClient;
    explicit HttpRequest(std::shared_ptr<State> state);
    const State* Ready() const;

    std::shared_ptr<State> state_;
};

using HttpRequestPtr = std::shared_ptr<HttpRequest>;

class HttpClient {
  public:
    explicit HttpClient(HttpLimits limits = {});
    // Aborts transfers in flight and joins the worker; handles still held read as done with
    // the error "cancelled".
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    HttpRequestPtr GetDocument(std::string url);
    // PNG or JPEG, decoded on the worker into a surface (textures are the renderer's job).
    HttpRequestPtr GetPicture(std::string url);

    const HttpLimits& Limits() const { return limits_; }

  private:
    struct Impl;
    HttpRequestPtr Enqueue(std::string url, HttpRequest::Kind kind);

    HttpLimits limits_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace wk
