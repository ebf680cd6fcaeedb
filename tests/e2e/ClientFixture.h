#pragma once
// Shared set-up of the end-to-end tests: a content folder made from demo/ with the
// built-in set, CDN folders, a data folder, the local update server and CDN over them
// (in this process), and the client executable started as a child process.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "content/bundles/BundleManifest.h"
#include "content/files/HashUtil.h"
#include "tools/bundle-builder/BundleBuilder.h"
#include "tools/dev-server/DevServer.h"

namespace bxe2e {

namespace fs = std::filesystem;

inline std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteText(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

inline bool Has(const std::string& out, const std::string& s) { return out.find(s) != std::string::npos; }

// The first capture of `pattern` in text, or "".
inline std::string Find(const std::string& text, const std::string& pattern) {
    std::smatch m;
    return std::regex_search(text, m, std::regex(pattern)) ? m[1].str() : std::string();
}

inline std::string ClientExe() { return std::string(BX_BINARY_DIR) + "/app/bxclient"; }

// The client executable as a child: its standard input is a pipe the test writes (the
// frame gate), its output and log come back through one pipe, read line by line.
class ClientProcess {
public:
    explicit ClientProcess(std::vector<std::string> args) {
        args.insert(args.begin(), ClientExe());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::dup2(out[1], 2);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        in_ = in[1];
        out_ = ::fdopen(out[0], "r");
    }
    ~ClientProcess() {
        if (pid_ > 0 && !waited_) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
        CloseInput();
        if (out_) std::fclose(out_);
    }
    ClientProcess(const ClientProcess&) = delete;
    ClientProcess& operator=(const ClientProcess&) = delete;

    // The next line of output without its newline; false at the end.
    bool ReadLine(std::string& line) {
        line.clear();
        char buf[1024];
        while (out_ && std::fgets(buf, sizeof buf, out_)) {
            line += buf;
            if (!line.empty() && line.back() == '\n') {
                line.pop_back();
                return true;
            }
        }
        return !line.empty();
    }
    std::string ReadAll() {
        std::string all, line;
        while (ReadLine(line)) all += line + "\n";
        return all;
    }
    // Lets the gated client run one frame.
    void Release() { (void)!::write(in_, "x", 1); }
    void CloseInput() {
        if (in_ >= 0) ::close(in_);
        in_ = -1;
    }
    void Kill() { ::kill(pid_, SIGKILL); }
    // The raw wait status.
    int Wait() {
        int status = 0;
        if (pid_ > 0 && !waited_) ::waitpid(pid_, &status, 0);
        waited_ = true;
        status_ = status;
        return status_;
    }

private:
    pid_t pid_ = -1;
    int in_ = -1;
    FILE* out_ = nullptr;
    bool waited_ = false;
    int status_ = 0;
};

class ClientFixture : public ::testing::Test {
protected:
    fs::path root, content, data;
    std::unique_ptr<bxdev::DevServer> server;

    void SetUp() override {
        std::signal(SIGPIPE, SIG_IGN);  // a killed client's gate must not end the test
        root = fs::temp_directory_path() /
               ("bx-e2e-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                std::to_string(::getpid()));
        fs::remove_all(root);
        content = root / "content";
        data = root / "data";
        fs::create_directories(content);
        fs::copy(Demo() / "Configuration.json", content / "Configuration.json");
        fs::copy(Demo() / "Scenes", content / "Scenes", fs::copy_options::recursive);
        ASSERT_TRUE(BX::Tools::BuildBundles({(Demo() / "bundles/v1").string(), Builtin().string(), "", 0}));
    }
    void TearDown() override {
        server.reset();
        fs::remove_all(root);
    }

    static fs::path Demo() { return fs::path(BX_SOURCE_DIR) / "demo"; }
    fs::path Builtin() const { return content / "StreamingAssets" / "Bundles"; }
    fs::path Cdn(const std::string& set) const { return root / ("cdn-" + set); }

    // Builds a bundle source folder into the CDN folder of that name.
    void BuildCdn(const std::string& set, const fs::path& source) {
        ASSERT_TRUE(BX::Tools::BuildBundles({source.string(), Cdn(set).string(), "", 1}));
    }
    // Serves the CDN folder of that name (the server starts on first use).
    void Serve(const std::string& set, bxdev::UpdateMode mode = bxdev::UpdateMode::Normal) {
        if (!fs::exists(Cdn(set))) BuildCdn(set, Demo() / "bundles" / set);
        if (!server) {
            bxdev::Options o;
            o.folder = Cdn(set).string();
            o.mode = mode;
            server = std::make_unique<bxdev::DevServer>(o);
            ASSERT_TRUE(server->Start());
        } else {
            server->SetFolder(Cdn(set).string());
            server->SetMode(mode);
        }
    }

    // The fixed step runs frames as fast as they go (game seconds for --seconds).
    std::vector<std::string> ClientArgs(std::vector<std::string> extra = {}, bool fixedStep = true) const {
        std::vector<std::string> a = {"--log-level", "warning", "--content", content.string(),
                                      "--data",      data.string(), "--update-url", server->updateUrl()};
        if (fixedStep) a.insert(a.begin(), "--fixed-step");
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    }
    // Runs the client to its end; returns its exit status (-1: it did not exit) and its
    // output (log included).
    int RunClient(std::string& out, std::vector<std::string> extra = {"--frames", "150"}) {
        ClientProcess p(ClientArgs(std::move(extra)));
        p.CloseInput();
        out = p.ReadAll();
        int status = p.Wait();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The set in force after a run: its saved manifest names exactly the installed files
    // (size and MD5), the built-in records are the built-in files, nothing is left
    // pending, and the scripts that ran are that set's. Returns the version.
    std::string ExpectWholeSet(const std::string& out) {
        std::string version = Find(out, R"(bundles ([^;]+);)");
        EXPECT_FALSE(version.empty()) << out;
        EXPECT_EQ(Find(out, R"(\[demo\] main script (\S+))"), version) << out;
        EXPECT_FALSE(fs::exists(data / "Bundles" / "BundleManifest.pending"));
        auto saved = BX::Bundle::BundleManifest::CreateFromFile((data / "Bundles" / "BundleManifest.dat").string());
        auto builtin = BX::Bundle::BundleManifest::CreateFromFile((Builtin() / "BundleManifest.dat").string());
        auto inForce = saved && saved->BundleVersion == version ? saved : builtin;
        if (!inForce || inForce->BundleVersion != version) {
            ADD_FAILURE() << "no manifest of version " << version << " on the device\n" << out;
            return version;
        }
        for (const auto& r : inForce->GetAllBundleData()) {
            fs::path file;
            if (r->Location == BX::Bundle::BundleLocation::Persistent) file = data / "Bundles" / r->Name;
            else if (r->Location == BX::Bundle::BundleLocation::Streaming) file = Builtin() / r->Name;
            else {
                ADD_FAILURE() << r->Name << " has location " << static_cast<int>(r->Location);
                continue;
            }
            std::error_code ec;
            EXPECT_EQ(static_cast<int64_t>(fs::file_size(file, ec)), r->FileSize) << file;
            EXPECT_EQ(BX::Util::HashUtil::GetFileHash(file.string(), 0), r->FileCRC) << file;
        }
        return version;
    }
};

}  // namespace bxe2e
