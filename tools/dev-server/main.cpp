// dev-server: the local update server and CDN. See README.md.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>

#include "tools/dev-server/DevServer.h"

namespace {

// The handler only sets this flag; the wait loop at the end of main polls it, so the server is
// stopped in normal code and not inside a signal handler.
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

int Usage() {
    std::cerr << "usage: dev-server [--port N] [--cdn-hosts N] [--path P] [--index-name NAME]\n"
                 "                  [--force-url URL [--force-content TEXT]] [--command TEXT]\n"
                 "                  [--mode normal|down|not-json|no-data|no-download|bad-cdn-list|null-member|empty-path]\n"
                 "                  [--fault FILE=KIND[,status=S][,host=I][,times=N][,bps=B]]... [--quiet] FOLDER\n";
    // Status 2 marks bad arguments, while a bad folder or failed bind gives 1. The text goes to
    // stderr, and --help ends here too.
    return 2;
}

// FILE=KIND[,key=value]...
bool ParseFault(const std::string& text, std::string& file, bxdev::Fault& fault) {
    size_t eq = text.find('=');
    // An empty file name is refused along with a missing '='.
    if (eq == std::string::npos || eq == 0) return false;
    file = text.substr(0, eq);
    std::string rest = text.substr(eq + 1);
    size_t comma = rest.find(',');
    // Without a comma the position is npos, so substr hands over the whole rest as the kind.
    auto kind = bxdev::DevServer::ParseFaultKind(rest.substr(0, comma));
    if (!kind) return false;
    fault.kind = *kind;
    while (comma != std::string::npos) {
        size_t next = rest.find(',', comma + 1);
        // For a rest of "K,status=503,times=2", comma is 1 and next is 12, so 10 characters are
        // cut: "status=503". The last pair has no following comma and runs to the end. A trailing
        // comma leaves an empty pair, which the '=' test below rejects.
        std::string kv = rest.substr(comma + 1, next == std::string::npos ? std::string::npos : next - comma - 1);
        size_t e = kv.find('=');
        if (e == std::string::npos) return false;
        std::string k = kv.substr(0, e), v = kv.substr(e + 1);
        if (k == "status") fault.status = std::atoi(v.c_str());
        else if (k == "host") fault.host = std::atoi(v.c_str());
        else if (k == "times") fault.times = std::atoi(v.c_str());
        else if (k == "bps") fault.bytesPerSecond = std::atoll(v.c_str());
        else return false;
        comma = next;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bxdev::Options options;
    std::vector<std::pair<std::string, bxdev::Fault>> faults;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Steps i past the value it returns, so the loop does not take that value for the folder.
        // Null means the option was the last argument.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--quiet") {
            quiet = true;
        } else if (a == "--help" || a == "-h") {
            return Usage();
        } else if (a.rfind("--", 0) == 0) {
            // Every option still unmatched here takes a value, so it is fetched before the name is
            // known. Flags without one must be tested above.
            if (!(v = value())) return Usage();
            if (a == "--port") options.port = std::atoi(v);
            else if (a == "--cdn-hosts") options.cdnHosts = std::atoi(v);
            else if (a == "--path") options.path = v;
            else if (a == "--index-name") options.indexName = v;
            else if (a == "--force-url") options.forceUrl = v;
            else if (a == "--force-content") options.forceContent = v;
            else if (a == "--command") options.command = v;
            else if (a == "--mode") {
                auto mode = bxdev::DevServer::ParseMode(v);
                if (!mode) return Usage();
                options.mode = *mode;
            } else if (a == "--fault") {
                std::string file;
                bxdev::Fault f;
                if (!ParseFault(v, file, f)) return Usage();
                // Faults are held back until the server object exists.
                faults.emplace_back(file, f);
            } else {
                return Usage();
            }
        } else if (options.folder.empty()) {
            options.folder = a;
        } else {
            return Usage();
        }
    }
    if (options.folder.empty() || options.cdnHosts < 1 || options.port < 0) return Usage();
    std::error_code ec;
    // With the error_code overload, a filesystem error reads as "not a file" instead of throwing.
    if (!std::filesystem::is_regular_file(options.folder + "/BundleManifest.dat", ec)) {
        std::cerr << "dev-server: no BundleManifest.dat in " << options.folder << "\n";
        return 1;
    }
    // Static storage lets the lambda use the mutex without capturing it, and keeps it alive until
    // after the local server is destroyed.
    static std::mutex logMutex;
    if (!quiet)
        options.log = [](const std::string& line) {
            std::lock_guard<std::mutex> lock(logMutex);
            std::cerr << line << std::endl;
        };

    bxdev::DevServer server(options);
    // Faults are in place before Start, so they already apply to the first request.
    for (auto& [file, f] : faults) server.SetFault(file, f);
    if (!server.Start()) {
        std::cerr << "dev-server: cannot bind " << options.host << ":" << options.port << "\n";
        return 1;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // The first line is for scripts: `port=N`.
    std::cout << "port=" << server.port() << "\n"
              << "update_url=" << server.updateUrl() << "\n"
              << "cdn_hosts=";
    for (size_t i = 0; i < server.ports().size(); ++i) std::cout << (i ? "," : "") << server.cdnBase(static_cast<int>(i));
    // Output to a pipe is buffered and the process now waits, so without the flush a script would
    // not see these lines.
    std::cout << "\nfolder=" << options.folder << "\n" << std::flush;
    while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.Stop();
    return 0;
}
