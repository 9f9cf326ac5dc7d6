/*
 * Answers requests with whatever a test's handler function returns, so network code can meet
 * chosen statuses, headers, missing lengths and hangs. The constructor is listening before it
 * starts the thread, so Url is usable at once and early clients wait in the backlog. Serve polls a
 * wake pipe, the listening socket and the parked sockets, and passes each new connection to
 * Handle, which reads the request, records its path and sends the reply. Tests read the counters
 * as atomics and the paths under a mutex. The destructor wakes and joins the thread before it
 * closes the remaining sockets.
 */
#pragma once
// A tiny HTTP server on 127.0.0.1 (a free port) for network tests. One thread serves one
// connection at a time; every reply closes its connection. A stalled request is parked: the
// server never answers it and notices when the client hangs up.
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace wk::test {

struct HttpReply {
    using Headers = std::vector<std::pair<std::string, std::string>>;
    // Not explicit, so a handler can return a bare status: `return 404;` becomes a reply with an
    // empty body and a length of 0.
    HttpReply(int s = 200, std::string b = {}, Headers h = {}, bool withLength = true)
        : status(s), body(std::move(b)), headers(std::move(h)), contentLength(withLength) {}
    static HttpReply Stall() {
        HttpReply r;
        r.stall = true;
        return r;
    }

    int status = 200;
    std::string body;
    Headers headers;
    bool contentLength = true;  // false: the body ends when the connection closes
    bool stall = false;         // never answer
};

class LoopbackHttpServer {
  public:
    using Handler = std::function<HttpReply(const std::string& path)>;

    // The handler runs on the server thread, so state it shares with the test needs its own
    // locking.
    explicit LoopbackHttpServer(Handler handler) : handler_(std::move(handler)) {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel choose a free port; getsockname then writes the chosen one back
        // into addr, in network byte order.
        addr.sin_port = 0;
        socklen_t len = sizeof addr;
        if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(listen_, 16) != 0 ||
            ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
            ::pipe2(wake_, O_CLOEXEC) != 0)
            throw std::runtime_error("loopback server: cannot listen");
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }

    ~LoopbackHttpServer() {
        // The byte ends a poll that has no timeout. The join must come before the closes, because
        // the thread uses these descriptors and stalled_ until it returns.
        const char b = 0;
        (void)!::write(wake_[1], &b, 1);
        thread_.join();
        for (int fd : stalled_) ::close(fd);
        ::close(listen_);
        ::close(wake_[0]);
        ::close(wake_[1]);
    }

    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    int Requests() const { return requests_.load(); }
    std::vector<std::string> Paths() const {
        std::lock_guard lock(mutex_);
        return paths_;
    }
    // Stalled requests whose client has since closed the connection.
    int StalledClosedByClient() const { return stalledClosed_.load(); }

  private:
    void Serve() {
        for (;;) {
            // Rebuilt on each pass because the parked list changes. Index 0 is the wake pipe, 1
            // the listener, and parked sockets start at 2.
            std::vector<pollfd> fds = {{wake_[0], POLLIN, 0}, {listen_, POLLIN, 0}};
            for (int fd : stalled_) fds.push_back({fd, POLLIN, 0});
            if (::poll(fds.data(), fds.size(), -1) < 0) continue;
            if (fds[0].revents) return;
            for (std::size_t i = 2; i < fds.size(); ++i) {
                if (!fds[i].revents) continue;
                char buf[256];
                // Bytes that a parked client still sends are dropped and it stays parked; 0 or an
                // error counts as a hang-up. Erasing from stalled_ is fine here, as the loop walks
                // the copy in fds.
                if (::recv(fds[i].fd, buf, sizeof buf, 0) <= 0) {
                    ::close(fds[i].fd);
                    std::erase(stalled_, fds[i].fd);
                    ++stalledClosed_;
                }
            }
            if (fds[1].revents & POLLIN) {
                const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0) Handle(fd);
            }
        }
    }

    void Handle(int fd) {
        // Limits each recv to five seconds, so a client that connects and sends nothing cannot
        // hold the only thread for good.
        timeval tv{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        std::string request;
        char buf[4096];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            request.append(buf, static_cast<std::size_t>(n));
        }
        // "GET /path HTTP/1.1"
        const std::size_t a = request.find(' '), b = request.find(' ', a + 1);
        // For "GET /a HTTP/1.1" a is 3 and b is 6, which gives "/a". A request without two spaces
        // is recorded with an empty path.
        const std::string path = (a == std::string::npos || b == std::string::npos)
                                     ? ""
                                     : request.substr(a + 1, b - a - 1);
        {
            // The path is stored before the count goes up, so a test that has seen Requests()
            // reach n finds at least n paths.
            std::lock_guard lock(mutex_);
            paths_.push_back(path);
        }
        ++requests_;

        const HttpReply reply = handler_(path);
        if (reply.stall) {
            // The socket stays open and joins the poll set on the next pass of Serve.
            stalled_.push_back(fd);
            return;
        }
        std::string out =
            "HTTP/1.1 " + std::to_string(reply.status) + " X\r\nConnection: close\r\n";
        for (const auto& [k, v] : reply.headers) out += k + ": " + v + "\r\n";
        if (reply.contentLength)
            out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
        out += "\r\n";
        out += reply.body;
        // send may take only part of a large reply, so the loop continues from the first unsent
        // byte.
        for (std::size_t sent = 0; sent < out.size();) {
            // MSG_NOSIGNAL: a client that gives up mid-body must not kill the test with SIGPIPE.
            const ssize_t n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        ::shutdown(fd, SHUT_WR);
        ::close(fd);
    }

    Handler handler_;
    int listen_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = 0;
    std::thread thread_;
    std::vector<int> stalled_;  // server thread only
    std::atomic<int> requests_{0};
    std::atomic<int> stalledClosed_{0};
    mutable std::mutex mutex_;
    std::vector<std::string> paths_;
};

}  // namespace wk::test
