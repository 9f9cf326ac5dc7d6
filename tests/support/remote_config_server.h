#pragma once
// A remote configuration server on 127.0.0.1 (cpp-httplib), with the documents a fetch can meet:
//   /config   the document set with Serve (JSON)
//   /stall    never answers until the server goes
//   /loop     redirects to itself
//   /huge     5 MB of JSON
//   /garbage  not JSON
//   /list     JSON, but a list
//   /error    HTTP 500
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

class RemoteConfigServer {
  public:
    RemoteConfigServer() {
        server_.Get("/config", [this](const httplib::Request&, httplib::Response& res) {
            ++requests_;
            std::lock_guard lock(mutex_);
            res.set_content(document_, "application/json");
        });
        server_.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            ++requests_;
            std::unique_lock lock(mutex_);
            stopped_.wait_for(lock, std::chrono::seconds(60), [this] { return stopping_; });
            res.set_content("{}", "application/json");
        });
        server_.Get("/loop", [this](const httplib::Request&, httplib::Response& res) {
            ++requests_;
            res.set_redirect("/loop");
        });
        server_.Get("/huge", [this](const httplib::Request&, httplib::Response& res) {
            ++requests_;
            res.set_content("{\"pad\": \"" + std::string(5u << 20, 'x') + "\"}",
                            "application/json");
        });
        server_.Get("/garbage", [this](const httplib::Request&, httplib::Response& res) {
            ++requests_;
            res.set_content("\x01{ads: yes", "application/json");
        });
        server_.Get("/list", [this](const httplib::Request&, httplib::Response& res) {
            ++requests_;
            res.set_content("[{\"ads\": false}]", "application/json");
        });
        server_.Get("/error", [this](const httplib::Request&, httplib::Response& res) {
            ++requests_;
            res.status = 500;
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() is lost on a server that is not running yet.
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~RemoteConfigServer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        stopped_.notify_all();
        server_.stop();
        thread_.join();
    }
    RemoteConfigServer(const RemoteConfigServer&) = delete;
    RemoteConfigServer& operator=(const RemoteConfigServer&) = delete;

    void Serve(std::string document) {
        std::lock_guard lock(mutex_);
        document_ = std::move(document);
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    int Requests() const { return requests_.load(); }

  private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::atomic<int> requests_{0};
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::string document_ = "{}";
};

}  // namespace testsupport
