#pragma once
// A real HTTP server on 127.0.0.1 for tests (cpp-httplib), on a free port, started by
// the test. Each path answers by a script of replies (status, body, delay, or no answer
// at all until the server stops); every request is recorded. The server's threads are
// its own: the code under test stays on the main thread.
//
// Also: SilentListener, a socket that accepts connections at the kernel level and never
// reads or answers.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/WebRequest.h"

namespace bxtest {

struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "text/plain";
    int delayMs = 0;       // answer after this much wall time (cut short by Stop)
    bool hang = false;     // never answer; the connection is held until Stop
};

struct RecordedRequest {
    std::string method;
    std::string path;    // without the query
    std::string target;  // path and query as sent
    std::string body;
    std::multimap<std::string, std::string> headers;
    // Multipart bodies arrive parsed: name -> (file name, content type, content).
    struct Part {
        std::string filename, contentType, content;
    };
    std::map<std::string, Part> parts;
    std::string Header(const std::string& name) const {
        for (const auto& [k, v] : headers)
            if (strcasecmp(k.c_str(), name.c_str()) == 0) return v;
        return {};
    }
};

class LocalHttpServer {
public:
    LocalHttpServer() {
        auto handler = [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); };
        server_.Get(".*", handler);
        server_.Post(".*", handler);
        server_.Put(".*", handler);
        // One request per connection, so that stopping never waits out a keep-alive read.
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() before the accept loop runs would be lost and leave join() waiting.
        for (int i = 0; i < 5000 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LocalHttpServer() { Stop(); }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    int port() const { return port_; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string url(const std::string& path) const { return base() + path; }

    // Replies for a path, used in order; the last one repeats. Unknown paths get 404 "no route".
    void On(const std::string& path, std::vector<Reply> replies) {
        std::lock_guard<std::mutex> lock(mutex_);
        routes_[path] = std::deque<Reply>(replies.begin(), replies.end());
    }
    void On(const std::string& path, Reply reply) { On(path, std::vector<Reply>{std::move(reply)}); }

    std::vector<RecordedRequest> Requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }
    size_t Count(const std::string& path) const {
        std::lock_guard<std::mutex> lock(mutex_);
        size_t n = 0;
        for (const auto& r : requests_) n += r.path == path;
        return n;
    }

    // Releases held and delayed answers, then stops and joins the server.
    void Stop() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopped_) return;
            stopped_ = true;
        }
        wake_.notify_all();
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }

private:
    void Handle(const httplib::Request& req, httplib::Response& res) {
        std::unique_lock<std::mutex> lock(mutex_);
        RecordedRequest rec{req.method, req.path, req.target, req.body, {}, {}};
        for (const auto& [k, v] : req.headers) rec.headers.emplace(k, v);
        for (const auto& [name, file] : req.files) rec.parts[name] = {file.filename, file.content_type, file.content};
        requests_.push_back(std::move(rec));
        Reply reply{404, "no route"};
        auto it = routes_.find(req.path);
        if (it != routes_.end() && !it->second.empty()) {
            reply = it->second.front();
            if (it->second.size() > 1) it->second.pop_front();
        }
        if (reply.hang) {
            wake_.wait_for(lock, std::chrono::seconds(30), [this] { return stopped_; });
            res.status = 503;
            return;
        }
        if (reply.delayMs > 0)
            wake_.wait_for(lock, std::chrono::milliseconds(reply.delayMs), [this] { return stopped_; });
        res.status = reply.status;
        res.set_content(reply.body, reply.contentType.c_str());
    }

    httplib::Server server_;
    int port_ = -1;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::map<std::string, std::deque<Reply>> routes_;
    std::vector<RecordedRequest> requests_;
    bool stopped_ = false;
};

// Listens on 127.0.0.1 and never accepts: connections complete in the kernel's backlog,
// requests are never read and never answered.
class SilentListener {
public:
    SilentListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 64);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    ~SilentListener() {
        if (fd_ >= 0) ::close(fd_);
    }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    int port() const { return port_; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A port on 127.0.0.1 that nothing listens on (connections are refused).
inline int ClosedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// Steps frames of dt (driven clock) until pred holds, letting real network work happen
// between frames; gives up after maxWallMs of wall time or maxFrames frames.
inline bool StepUntil(engine::Engine& engine, const std::function<bool()>& pred, float dt = 1.0f / 30.0f,
                      int maxWallMs = 10000, int maxFrames = 100000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxWallMs);
    for (int i = 0; i < maxFrames && !pred(); ++i) {
        if (std::chrono::steady_clock::now() > deadline) return pred();
        engine::WebRequest::WaitForActivity(5);
        engine.Step(dt);
    }
    return pred();
}

}  // namespace bxtest
