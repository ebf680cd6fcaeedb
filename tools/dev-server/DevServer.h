#pragma once
// The local update server and CDN (see README.md): cpp-httplib servers on 127.0.0.1, one
// per CDN host. The first host also answers the update request. Header-only so that the
// end-to-end tests run the very same server inside their own process.
//
//   bxdev::Options o;  o.folder = "out/Bundles";  o.cdnHosts = 2;
//   bxdev::DevServer server(o);
//   server.Start();                 // binds every port, serves on its own threads
//   server.updateUrl();             // "http://127.0.0.1:<port>/update"
//   server.SetFault("ui.bundle", {bxdev::FaultKind::Status, 404, /*host*/ 0});
//
// The CDN directory of host i is cdnBase(i) + "/" + path; it holds the manifest under its
// index name and every file of the folder. Repeated slashes in a request path count as
// one, so the "host/" + "/" + path form of the client's last base is served too.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace bxdev {

enum class FaultKind {
    None,
    Status,        // answer `status` (404, 500, ...) with a short text body
    CloseMidBody,  // announce the full length, send half, close the connection
    Stall,         // announce the full length, send half, then send nothing until stopped
    WrongBytes,    // the right size, but every byte inverted
    Slow,          // `bytesPerSecond` at most
    Truncated,     // only the first half of the file, announced as the whole answer
};

struct Fault {
    FaultKind kind = FaultKind::None;
    int status = 404;
    int host = -1;               // CDN host index it applies to; -1: every host
    int times = -1;              // requests it applies to; -1: every request
    int64_t bytesPerSecond = 64 * 1024;
};

// How the update request is answered.
enum class UpdateMode {
    Normal,       // the "data" object below
    Down,         // 503 for the update request
    NotJson,      // a body that is no JSON
    NoData,       // {"code":0} with no "data"
    NoDownload,   // "data" without "download_url"
    BadCdnList,   // "cdn_list" is a text, not an array
    NullMember,   // "download_url" is JSON null
    EmptyPath,    // "download_path" is ""
};

struct Options {
    std::string folder;              // bundle files + manifest (tools/bundle-builder output)
    std::string host = "127.0.0.1";
    int port = 0;                    // update server and CDN host 0; 0 = a free port
    int cdnHosts = 2;                // CDN hosts, on consecutive free ports after the first
    std::string path = "cdn/bundles";  // the CDN relative path ("download_path")
    std::string indexName;           // "index_name"; empty: not sent (client default)
    std::string forceUrl, forceContent, command;
    UpdateMode mode = UpdateMode::Normal;
    // Called with each request's one-line log (from the server's threads).
    std::function<void(const std::string&)> log;
};

class DevServer {
public:
    explicit DevServer(Options options) : options_(std::move(options)) {}
    ~DevServer() { Stop(); }
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Binds every host and starts serving; false when a port cannot be bound.
    bool Start() {
        for (int i = 0; i < std::max(1, options_.cdnHosts); ++i) {
            auto server = std::make_unique<httplib::Server>();
            Route(*server, i);
            int port;
            if (i == 0 && options_.port > 0) {
                port = server->bind_to_port(options_.host, options_.port) ? options_.port : -1;
            } else {
                port = server->bind_to_any_port(options_.host);
            }
            if (port <= 0) return false;
            ports_.push_back(port);
            servers_.push_back(std::move(server));
        }
        for (auto& s : servers_) {
            httplib::Server* raw = s.get();
            threads_.emplace_back([raw] { raw->listen_after_bind(); });
        }
        for (auto& s : servers_)
            for (int i = 0; i < 5000 && !s->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    }

    void Stop() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopped_) return;
            stopped_ = true;
        }
        wake_.notify_all();
        for (auto& s : servers_) s->stop();
        for (auto& t : threads_)
            if (t.joinable()) t.join();
    }

    int port(int host = 0) const { return ports_.at(static_cast<size_t>(host)); }
    std::string cdnBase(int host) const { return "http://" + options_.host + ":" + std::to_string(port(host)); }
    std::string updateUrl() const { return cdnBase(0) + "/update"; }
    const std::vector<int>& ports() const { return ports_; }

    void SetFault(const std::string& file, Fault fault) {
        std::lock_guard<std::mutex> lock(mutex_);
        faults_[file].push_back(fault);
    }
    void ClearFaults() {
        std::lock_guard<std::mutex> lock(mutex_);
        faults_.clear();
    }
    void SetMode(UpdateMode mode) {
        std::lock_guard<std::mutex> lock(mutex_);
        options_.mode = mode;
    }
    void SetForce(std::string url, std::string content) {
        std::lock_guard<std::mutex> lock(mutex_);
        options_.forceUrl = std::move(url);
        options_.forceContent = std::move(content);
    }
    void SetFolder(std::string folder) {
        std::lock_guard<std::mutex> lock(mutex_);
        options_.folder = std::move(folder);
    }

    // Requests for a file name (any host, any answer), and on one host.
    int Count(const std::string& file, int host = -1) const {
        std::lock_guard<std::mutex> lock(mutex_);
        int n = 0;
        for (const auto& [key, count] : counts_)
            if (key.second == file && (host < 0 || key.first == host)) n += count;
        return n;
    }
    // Bodies sent in full (200 with every byte), per file name.
    int Served(const std::string& file) const {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = served_.find(file);
        return it == served_.end() ? 0 : it->second;
    }
    int UpdateRequests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return updateRequests_;
    }
    std::string LastUpdateBody() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lastUpdateBody_;
    }
    std::multimap<std::string, std::string> LastUpdateHeaders() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lastUpdateHeaders_;
    }
    std::vector<std::string> LogLines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return logLines_;
    }

    // The "data" object of the answer as it would be sent now.
    std::string AnswerBody() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return AnswerBodyLocked();
    }

private:
    static std::string CollapseSlashes(const std::string& p) {
        std::string out;
        for (char c : p)
            if (!(c == '/' && !out.empty() && out.back() == '/')) out += c;
        return out;
    }
    static bool PlainName(const std::string& n) {
        return !n.empty() && n != "." && n != ".." && n.find_first_of(std::string("/\\\0:", 4)) == std::string::npos;
    }

    std::string AnswerBodyLocked() const {
        using nlohmann::json;
        const std::string& path = options_.path;
        switch (options_.mode) {
            case UpdateMode::NotJson: return "<html>502 Bad Gateway</html>";
            case UpdateMode::NoData: return R"({"code":0,"msg":"ok"})";
            default: break;
        }
        json data = json::object();
        data["force_url"] = options_.forceUrl;
        data["force_content"] = options_.forceContent;
        data["force_code"] = options_.command;
        if (options_.mode != UpdateMode::NoDownload) {
            // CDN host 0 written with a trailing "/", the others plain; the download
            // address is host 0 + "/" + path, so the client's last base is "host0/".
            json list = json::array();
            for (size_t i = 0; i < ports_.size(); ++i) list.push_back(cdnBase(static_cast<int>(i)) + (i == 0 ? "/" : ""));
            data["download_url"] = cdnBase(0) + "/" + path;
            data["cdn_list"] = list;
            data["download_path"] = path;
            if (options_.mode == UpdateMode::BadCdnList) data["cdn_list"] = cdnBase(0);
            if (options_.mode == UpdateMode::NullMember) data["download_url"] = nullptr;
            if (options_.mode == UpdateMode::EmptyPath) data["download_path"] = "";
        }
        if (!options_.indexName.empty()) data["index_name"] = options_.indexName;
        return json{{"code", 0}, {"data", data}}.dump();
    }

    std::optional<Fault> TakeFault(const std::string& file, int host) {
        auto it = faults_.find(file);
        if (it == faults_.end()) return std::nullopt;
        for (auto& f : it->second) {
            if (f.host >= 0 && f.host != host) continue;
            if (f.times == 0) continue;
            if (f.times > 0) --f.times;
            return f;
        }
        return std::nullopt;
    }

    void Log(const std::string& line) {
        std::function<void(const std::string&)> sink;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            logLines_.push_back(line);
            sink = options_.log;
        }
        if (sink) sink(line);
    }

    // Waits up to ms of wall time; false once the server stops.
    bool Sleep(int ms) {
        std::unique_lock<std::mutex> lock(mutex_);
        return !wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopped_; });
    }

    void Route(httplib::Server& server, int host) {
        server.set_keep_alive_max_count(100);
        // Headers and body go out as separate writes: without this each answer on a
        // kept-alive connection waits out the client's delayed acknowledgement.
        server.set_tcp_nodelay(true);
        // A short keep-alive wait, so that Stop never waits long for idle connections.
        server.set_keep_alive_timeout(1);
        if (host == 0) RouteControl(server);
        server.Post("/update", [this, host](const httplib::Request& req, httplib::Response& res) {
            std::string body;
            UpdateMode mode;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                ++updateRequests_;
                lastUpdateBody_ = req.body;
                lastUpdateHeaders_.clear();
                for (const auto& [k, v] : req.headers) lastUpdateHeaders_.emplace(k, v);
                mode = options_.mode;
                body = AnswerBodyLocked();
            }
            if (mode == UpdateMode::Down) {
                res.status = 503;
                res.set_content("update server down", "text/plain");
            } else {
                res.status = 200;
                res.set_content(body, "application/json");
            }
            Log("host" + std::to_string(host) + " POST " + req.target + " " + std::to_string(res.status) + " form=" +
                req.body);
        });
        server.Get(".*", [this, host](const httplib::Request& req, httplib::Response& res) { Serve(req, res, host); });
    }

    // Test controls of a running server (POST; answers "ok" or 400 with the reason):
    //   /_control/fault?file=NAME&kind=status|close|stall|wrong-bytes|slow|truncated[&status=404][&host=I][&times=N][&bps=B]
    //   /_control/clear     drop every fault
    //   /_control/mode?mode=normal|down|not-json|no-data|no-download|bad-cdn-list|null-member|empty-path
    //   /_control/force?url=URL&content=TEXT   (an empty url ends the forced update)
    //   /_control/folder?path=FOLDER           (serve another bundle set from now on)
    // and GET /_control/count?file=NAME[&host=I] (requests for the file so far),
    // /_control/served?file=NAME (bodies sent whole), /_control/updates (update requests).
    void RouteControl(httplib::Server& server) {
        server.Post("/_control/fault", [this](const httplib::Request& req, httplib::Response& res) {
            auto kind = ParseFaultKind(req.get_param_value("kind"));
            std::string file = req.get_param_value("file");
            if (!kind || file.empty()) {
                res.status = 400;
                res.set_content("need file= and a known kind=", "text/plain");
                return;
            }
            Fault f;
            f.kind = *kind;
            if (req.has_param("status")) f.status = std::atoi(req.get_param_value("status").c_str());
            if (req.has_param("host")) f.host = std::atoi(req.get_param_value("host").c_str());
            if (req.has_param("times")) f.times = std::atoi(req.get_param_value("times").c_str());
            if (req.has_param("bps")) f.bytesPerSecond = std::atoll(req.get_param_value("bps").c_str());
            SetFault(file, f);
            res.set_content("ok", "text/plain");
        });
        server.Post("/_control/clear", [this](const httplib::Request&, httplib::Response& res) {
            ClearFaults();
            res.set_content("ok", "text/plain");
        });
        server.Post("/_control/mode", [this](const httplib::Request& req, httplib::Response& res) {
            auto mode = ParseMode(req.get_param_value("mode"));
            if (!mode) {
                res.status = 400;
                res.set_content("unknown mode", "text/plain");
                return;
            }
            SetMode(*mode);
            res.set_content("ok", "text/plain");
        });
        server.Post("/_control/force", [this](const httplib::Request& req, httplib::Response& res) {
            SetForce(req.get_param_value("url"), req.get_param_value("content"));
            res.set_content("ok", "text/plain");
        });
        server.Post("/_control/folder", [this](const httplib::Request& req, httplib::Response& res) {
            SetFolder(req.get_param_value("path"));
            res.set_content("ok", "text/plain");
        });
        server.Get("/_control/count", [this](const httplib::Request& req, httplib::Response& res) {
            int host = req.has_param("host") ? std::atoi(req.get_param_value("host").c_str()) : -1;
            res.set_content(std::to_string(Count(req.get_param_value("file"), host)), "text/plain");
        });
        server.Get("/_control/served", [this](const httplib::Request& req, httplib::Response& res) {
            res.set_content(std::to_string(Served(req.get_param_value("file"))), "text/plain");
        });
        server.Get("/_control/updates", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::to_string(UpdateRequests()), "text/plain");
        });
    }

public:
    static std::optional<FaultKind> ParseFaultKind(const std::string& s) {
        if (s == "status") return FaultKind::Status;
        if (s == "close") return FaultKind::CloseMidBody;
        if (s == "stall") return FaultKind::Stall;
        if (s == "wrong-bytes") return FaultKind::WrongBytes;
        if (s == "slow") return FaultKind::Slow;
        if (s == "truncated") return FaultKind::Truncated;
        return std::nullopt;
    }
    static std::optional<UpdateMode> ParseMode(const std::string& s) {
        static const std::pair<const char*, UpdateMode> modes[] = {
            {"normal", UpdateMode::Normal},         {"down", UpdateMode::Down},
            {"not-json", UpdateMode::NotJson},      {"no-data", UpdateMode::NoData},
            {"no-download", UpdateMode::NoDownload}, {"bad-cdn-list", UpdateMode::BadCdnList},
            {"null-member", UpdateMode::NullMember}, {"empty-path", UpdateMode::EmptyPath}};
        for (const auto& [name, mode] : modes)
            if (s == name) return mode;
        return std::nullopt;
    }

private:
    void Serve(const httplib::Request& req, httplib::Response& res, int host) {
        std::string path = CollapseSlashes(req.path);
        std::string folder, prefix, indexName;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            folder = options_.folder;
            prefix = CollapseSlashes("/" + options_.path + "/");
            indexName = options_.indexName.empty() ? "BundleManifest.dat" : options_.indexName;
        }
        auto answer = [&](int status, const std::string& text, const std::string& note = {}) {
            res.status = status;
            res.set_content(text, "text/plain");
            Log("host" + std::to_string(host) + " GET " + req.target + " " + std::to_string(status) +
                (note.empty() ? "" : " " + note));
        };
        if (path.compare(0, prefix.size(), prefix) != 0) return answer(404, "not found");
        std::string name = path.substr(prefix.size());
        if (!PlainName(name)) return answer(404, "not found");
        std::string file = folder + "/" + (name == indexName ? std::string("BundleManifest.dat") : name);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) return answer(404, "not found");
        auto size = static_cast<int64_t>(std::filesystem::file_size(file, ec));
        if (ec) return answer(500, "cannot read");

        std::optional<Fault> fault;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++counts_[{host, name}];
            fault = TakeFault(name, host);
        }
        if (fault && fault->kind == FaultKind::Status)
            return answer(fault->status, "fault " + std::to_string(fault->status), "fault=status");

        FaultKind kind = fault ? fault->kind : FaultKind::None;
        int64_t bps = fault ? std::max<int64_t>(1, fault->bytesPerSecond) : 0;
        auto stream = std::make_shared<std::ifstream>(file, std::ios::binary);
        const int64_t whole = size;
        if (kind == FaultKind::Truncated) size /= 2;
        res.status = 200;
        res.set_content_provider(
            static_cast<size_t>(size), "application/octet-stream",
            [this, stream, size, whole, kind, bps, name](size_t offset, size_t length, httplib::DataSink& sink) {
                int64_t half = size / 2;
                if ((kind == FaultKind::CloseMidBody || kind == FaultKind::Stall) && static_cast<int64_t>(offset) >= half) {
                    if (kind == FaultKind::Stall)
                        while (Sleep(50)) {
                        }
                    return false;  // closes the connection mid-body
                }
                size_t chunk = std::min<size_t>(length, 64 * 1024);
                if (kind == FaultKind::CloseMidBody || kind == FaultKind::Stall)
                    chunk = std::min<size_t>(chunk, static_cast<size_t>(half - static_cast<int64_t>(offset)));
                if (kind == FaultKind::Slow) {
                    chunk = std::min<size_t>(chunk, static_cast<size_t>(std::max<int64_t>(1, bps / 20)));
                    if (!Sleep(static_cast<int>(std::max<int64_t>(1, static_cast<int64_t>(chunk) * 1000 / bps))))
                        return false;
                }
                std::vector<char> buf(chunk);
                stream->seekg(static_cast<std::streamoff>(offset));
                stream->read(buf.data(), static_cast<std::streamsize>(chunk));
                if (stream->gcount() != static_cast<std::streamsize>(chunk)) return false;
                if (kind == FaultKind::WrongBytes)
                    for (char& c : buf) c = static_cast<char>(~c);
                if (!sink.write(buf.data(), buf.size())) return false;
                if (offset + chunk == static_cast<size_t>(whole)) {
                    std::lock_guard<std::mutex> lock(mutex_);
                    ++served_[name];
                }
                return true;
            });
        const char* names[] = {"", "status", "close", "stall", "wrong-bytes", "slow", "truncated"};
        Log("host" + std::to_string(host) + " GET " + req.target + " 200 bytes=" + std::to_string(size) +
            (kind == FaultKind::None ? "" : std::string(" fault=") + names[static_cast<int>(kind)]));
    }

    Options options_;
    std::vector<std::unique_ptr<httplib::Server>> servers_;
    std::vector<std::thread> threads_;
    std::vector<int> ports_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopped_ = false;
    std::map<std::string, std::vector<Fault>> faults_;
    std::map<std::pair<int, std::string>, int> counts_;
    std::map<std::string, int> served_;
    int updateRequests_ = 0;
    std::string lastUpdateBody_;
    std::multimap<std::string, std::string> lastUpdateHeaders_;
    std::vector<std::string> logLines_;
};

}  // namespace bxdev
