// End to end on 127.0.0.1: the update screen drives the hot updater against the local
// update server and CDN (tools/dev-server), each scenario in its own process. Earlier runs
// of the application are child processes of the test (forked before they touch the
// network), so every run starts with fresh singletons and only the device folders carry
// over; the server runs in a process of its own too. After every scenario the manifest in
// force matches the files on the device.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>

#include "content/update/GameUpdateMgr.h"
#include "foundation/events/EventConstants.h"
#include "foundation/events/EventManager.h"
#include "tests/content/update/UpdateFixture.h"
#include "tools/dev-server/DevServer.h"

using namespace bxupdate;
using varnelo::GameUpdateMgr;

namespace {

// Five files; `salt` changes all of them, `bChange` only b.bundle.
SetSpec Set(const std::string& version, const std::string& bChange = "b1", const std::string& salt = "") {
    // The version is stored only in the spec's own field and not in the file contents, so two
    // calls with the same salt and bChange give the same five contents. That is why Set("2.0") and
    // Set("2.1", "b2") differ in b.bundle alone, and in bytes rather than in length.
    SetSpec s{version, {}, {}};
    s.bundles["a.bundle"] = {{"a.txt", salt + std::string(20000, 'a')}};
    s.bundles["b.bundle"] = {{"b.txt", salt + bChange + std::string(30000, 'b')}};
    s.bundles["c.bundle"] = {{"c.txt", salt + std::string(60000, 'c')}};
    s.bundles["d.bundle"] = {{"d.txt", salt + "dee"}};
    s.raw["e.csv"] = salt + "1,2,3";
    return s;
}

// These names must match the keys filled in by Set, since the fetch totals and the per-file checks
// walk this list.
const char* kFiles[] = {"a.bundle", "b.bundle", "c.bundle", "d.bundle", "e.csv"};

// The local update server and CDN in a process of its own (forked before the test makes
// any thread, so the runs forked later start clean), driven through its control requests.
class ServerProcess {
public:
    // Two pipes join the processes: ports brings the port numbers back, and hold keeps the child
    // alive for as long as the parent has its write end open. If a pipe or the fork fails, ports_
    // stays empty and ok() is false.
    explicit ServerProcess(bxdev::Options o) {
        int ports[2], hold[2];
        if (pipe(ports) != 0 || pipe(hold) != 0) return;
        // Output still buffered at the fork would be copied into the child and could be printed
        // twice.
        std::fflush(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            close(ports[0]);
            // The child has to drop its own copy of the write end, or the read on hold further
            // down would never see end of file.
            close(hold[1]);
            bxdev::DevServer server(o);
            std::string line;
            if (server.Start())
                for (int p : server.ports()) line += std::to_string(p) + " ";
            // The newline goes out even when Start fails, so the parent then reads a line without
            // numbers and ends up with no ports.
            line += "\n";
            if (write(ports[1], line.data(), line.size()) < 0) _exit(1);
            close(ports[1]);
            char c;
            // Nothing is ever written to this pipe. The read blocks until the write end is closed
            // and then returns 0, which ends the loop and stops the server.
            while (read(hold[0], &c, 1) > 0) {
            }
            server.Stop();
            // _exit skips the exit handlers and static destructors that the child inherited from
            // the test process.
            _exit(0);
        }
        // With the parent's copy closed, the child holds the last write end, so the fscanf loop
        // below ends as soon as the child closes it.
        close(ports[1]);
        close(hold[0]);
        hold_ = hold[1];
        FILE* f = fdopen(ports[0], "r");
        int p = 0;
        while (fscanf(f, "%d", &p) == 1) ports_.push_back(p);
        fclose(f);
    }
    ~ServerProcess() {
        // The close must come before the wait: the child leaves its read loop only on this end of
        // file, so waiting first would hang.
        if (hold_ >= 0) close(hold_);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }
    bool ok() const { return ports_.size() >= 2; }
    std::string cdnBase(int host) const { return "http://127.0.0.1:" + std::to_string(ports_.at(host)); }
    std::string updateUrl() const { return cdnBase(0) + "/update"; }

    void SetFault(const std::string& file, const bxdev::Fault& f) {
        // The names are picked by the numeric value of FaultKind, so their order must follow the
        // enum.
        static const char* kinds[] = {"", "status", "close", "stall", "wrong-bytes", "slow", "truncated"};
        Post("/_control/fault?file=" + file + "&kind=" + kinds[static_cast<int>(f.kind)] + "&status=" +
             std::to_string(f.status) + "&host=" + std::to_string(f.host) + "&times=" + std::to_string(f.times) +
             "&bps=" + std::to_string(f.bytesPerSecond));
    }
    void ClearFaults() { Post("/_control/clear"); }
    void SetMode(const std::string& mode) { Post("/_control/mode?mode=" + mode); }
    void SetForce(const std::string& url, const std::string& content) {
        Post("/_control/force?url=" + Escape(url) + "&content=" + Escape(content));
    }
    void SetFolder(const std::string& folder) { Post("/_control/folder?path=" + Escape(folder)); }
    // A request that was answered with an error counts here too, whereas Served leaves it out:
    // after one 404 and one good answer Count is 2 and Served is 1.
    int Count(const std::string& file, int host = -1) const {
        return Get("/_control/count?file=" + file + "&host=" + std::to_string(host));
    }
    int Served(const std::string& file) const { return Get("/_control/served?file=" + file); }
    int UpdateRequests() const { return Get("/_control/updates"); }

private:
    static std::string Escape(const std::string& s) {
        std::string out;
        char buf[4];
        // The unsigned type matters, because a negative char passed to isalnum is undefined. Other
        // bytes become a percent sign and two hex digits, which with the terminator fills buf
        // exactly: "/" turns into "%2F", so a URL or folder stays a single query value.
        for (unsigned char c : s) {
            if (std::isalnum(c) || c == '-' || c == '.' || c == '_') {
                out += static_cast<char>(c);
            } else {
                std::snprintf(buf, sizeof buf, "%%%02X", c);
                out += buf;
            }
        }
        return out;
    }
    void Post(const std::string& target) const {
        httplib::Client c("127.0.0.1", ports_.at(0));
        auto r = c.Post(target.c_str(), "", "text/plain");
        EXPECT_TRUE(r && r->status == 200) << target;
    }
    int Get(const std::string& target) const {
        httplib::Client c("127.0.0.1", ports_.at(0));
        auto r = c.Get(target.c_str());
        // A failed request gives -1, which cannot be mistaken for a real count of 0.
        return r && r->status == 200 ? std::atoi(r->body.c_str()) : -1;
    }
    pid_t pid_ = -1;
    int hold_ = -1;
    std::vector<int> ports_;
};

class HotUpdateE2ETest : public UpdateFixture {
protected:
    void SetUp() override {
        UpdateFixture::SetUp();
        engine::Log::SetConsoleLevel(1);  // warnings and errors only
        // The salt makes all five built-in files differ from the server's, so a fresh install has
        // to download each of them.
        BuildBuiltin(Set("1.0", "b0", "built-in "));
        BuildServer(Set("2.0"));
        BuildServer(Set("2.1", "b2"));  // only b.bundle differs from 2.0
        bxdev::Options o;
        o.folder = cdn("2.0").string();
        o.cdnHosts = 2;
        server_ = std::make_unique<ServerProcess>(o);
        ASSERT_TRUE(server_->ok());
    }
    void TearDown() override {
        // The server is stopped first because the folder it serves belongs to the fixture.
        server_.reset();
        UpdateFixture::TearDown();
    }

    // What the update state does: the screen on "UIRoot/UpdatePanel" becomes the handler.
    void Hook(bool online = true, std::string url = "") {
        // Handler, listener and settings are all in place before BeginUpdate, so the finish event
        // cannot be missed. The counters are not reset here, so call this once per process.
        screen_ = GameUpdateMgr::CreatePanel();
        varnelo::EventManager::Instance()->AddListener(
            varnelo::Constants::EventConstants::FinishUpdateGame,
            varnelo::EventManager::Handler(this, [this](BX::EventArgs*) { ++event12_; }));
        auto* u = BXGameUpdater::Instance();
        u->UpdateHandler = screen_;
        u->IsOnlineGame = online;
        u->ResourceID = "11";
        // server_ is not touched when a url is passed, which lets a test call this after it has
        // destroyed the server.
        u->UpdateURL = url.empty() ? server_->updateUrl() : url;
        u->BeginUpdate();
    }

    // Steps until event 12, pressing the tip's retry button whenever it shows (at most
    // maxRetries times).
    bool RunToFinish(int maxRetries = 0, int maxWallMs = 20000) {
        return StepUntil(
            [&] {
                // retries_ is a member and adds up over calls: after RunToFinish(3) has used its
                // three clicks, RunToFinish(4) allows one more.
                if (screen_->TipPanel->activeSelf() && retries_ < maxRetries) {
                    ++retries_;
                    screen_->TipButton->Click();
                }
                return event12_ > 0;
            },
            maxWallMs);
    }

    // A run of the application in a child process; true when it exited with 0.
    bool EarlierRun(const std::function<bool()>& run, bool* killed = nullptr) {
        std::fflush(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            bool ok = false;
            try {
                ok = run();
            } catch (...) {
            }
            std::fflush(nullptr);
            // Leaving with _exit keeps the child from running the fixture's teardown on the
            // folders and server it shares with the parent. Only the exit code travels back, so a
            // failed expectation inside run does not fail the test by itself; run has to return
            // false.
            _exit(ok ? 0 : 1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (killed) *killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    bool FreshInstallRun() {
        // The hook and its event change the child's copy of the fixture, so afterwards the parent
        // still has event12_ at 0 and can call Hook itself.
        return EarlierRun([&] {
            Hook();
            return RunToFinish() && BX::BundleManager::Instance()->bundleManifest->BundleVersion == "2.0";
        });
    }

    int Fetches() const {
        int n = 0;
        for (const char* f : kFiles) n += server_->Count(f);
        return n;
    }

    std::unique_ptr<ServerProcess> server_;
    GameUpdateMgr* screen_ = nullptr;
    int event12_ = 0;
    int retries_ = 0;
};

}  // namespace

TEST_F(HotUpdateE2ETest, FreshInstallFromTwoCdnsWithOne404Fallback) {
    // The fault covers host 0 only, so the second CDN can still deliver the file.
    server_->SetFault("c.bundle", {bxdev::FaultKind::Status, 404, 0});
    engine::LogCapture log;
    Hook();
    ASSERT_TRUE(RunToFinish());
    EXPECT_EQ(event12_, 1);
    EXPECT_EQ(screen_->stateText->text(), "Please wait while loading...");
    for (const char* f : kFiles) EXPECT_EQ(server_->Served(f), 1) << f;
    EXPECT_EQ(server_->Count("c.bundle", 0), 1);
    EXPECT_EQ(server_->Count("c.bundle", 1), 1);
    EXPECT_TRUE(log.Contains("FallBack to Next CDN:" + server_->cdnBase(1) + "/cdn/bundles/c.bundle"));
    EXPECT_EQ(BX::BundleManager::Instance()->bundleManifest->BundleVersion, "2.0");
    for (const char* f : kFiles) EXPECT_TRUE(fs::exists(persist() / f)) << f;
    EXPECT_TRUE(fs::is_empty(staging()));
    ExpectConsistent();
}

TEST_F(HotUpdateE2ETest, SecondRunDownloadsNothing) {
    ASSERT_TRUE(FreshInstallRun());
    int before = Fetches();
    EXPECT_EQ(before, 5);
    Hook();
    ASSERT_TRUE(RunToFinish());
    EXPECT_EQ(Fetches(), before);
    EXPECT_EQ(screen_->totalFile(), 0);  // no download was announced
    // One request per run: the second run still asks the server before it finds that nothing has
    // changed.
    EXPECT_EQ(server_->UpdateRequests(), 2);
    ExpectConsistent();
}

TEST_F(HotUpdateE2ETest, AChangedBundleDownloadsAlone) {
    ASSERT_TRUE(FreshInstallRun());
    server_->SetFolder(cdn("2.1").string());
    Hook();
    ASSERT_TRUE(RunToFinish());
    EXPECT_EQ(screen_->totalFile(), 1);
    // The counts carry on across the folder switch: one fetch for 2.0 and one for 2.1.
    EXPECT_EQ(server_->Count("b.bundle"), 2);
    for (const char* f : {"a.bundle", "c.bundle", "d.bundle", "e.csv"}) EXPECT_EQ(server_->Count(f), 1) << f;
    EXPECT_EQ(BX::BundleManager::Instance()->bundleManifest->BundleVersion, "2.1");
    EXPECT_EQ(ReadFile(persist() / "b.bundle"), ReadFile(cdn("2.1") / "b.bundle"));
    ExpectConsistent();
}

TEST_F(HotUpdateE2ETest, StoppedAfterTwoFilesANewProcessResumesReusingOnlyVerifiedStagedFiles) {
    // The third file comes slowly, so the first run dies in the middle of it.
    server_->SetFault("c.bundle", {bxdev::FaultKind::Slow, 0, -1, 1, 20000});
    bool killed = false;
    EarlierRun(
        [&] {
            Hook();
            StepUntil([&] {
                auto* d = BundleDownloader::Instance();
                // The index starts at 0, so 2 is the third file, with a.bundle and b.bundle
                // already staged. SIGKILL cannot be caught, so no cleanup runs and the partial
                // file stays behind.
                if (d->CurrentFileIndex() == 2 && d->CurrentProgress() > 0.1f) raise(SIGKILL);
                return event12_ > 0;
            });
            // Reached only if the update finished or timed out before the kill; killed then stays
            // false and the assertion below reports it.
            return false;
        },
        &killed);
    ASSERT_TRUE(killed);
    ASSERT_EQ(server_->Served("a.bundle"), 1);
    ASSERT_EQ(server_->Served("b.bundle"), 1);
    ASSERT_TRUE(fs::exists(staging() / "c.bundle"));
    ASSERT_LT(fs::file_size(staging() / "c.bundle"), fs::file_size(cdn("2.0") / "c.bundle"));
    EXPECT_FALSE(fs::exists(persist() / "BundleManifest.dat"));
    // b.bundle's staged copy goes bad on the device (same size, other bytes).
    std::string b = ReadFile(staging() / "b.bundle");
    // XOR with a nonzero value always changes the byte and leaves the size alone, so only a check
    // of the contents can notice it.
    b[b.size() / 2] ^= 0x5a;
    WriteFile(staging() / "b.bundle", b);

    Hook();
    ASSERT_TRUE(RunToFinish());
    EXPECT_EQ(server_->Count("a.bundle"), 1);  // verified staged file reused
    EXPECT_EQ(server_->Count("b.bundle"), 2);  // failed its check: fetched again
    EXPECT_EQ(server_->Count("c.bundle"), 2);  // partial: fetched again
    EXPECT_EQ(server_->Count("d.bundle"), 1);
    EXPECT_EQ(server_->Count("e.csv"), 1);
    // Four files are announced, b, c, d and e; the reused a.bundle is not among them.
    EXPECT_EQ(screen_->totalFile(), 4);
    ExpectConsistent();
}

TEST_F(HotUpdateE2ETest, ACorruptedFileOnTheCdnIsNeverInstalled) {
    server_->SetFault("d.bundle", {bxdev::FaultKind::WrongBytes});
    engine::LogCapture log;
    Hook();
    // The fault stays on, so this call uses up its three retries and then runs into the 4000 ms
    // limit.
    ASSERT_FALSE(RunToFinish(3, 4000));
    EXPECT_TRUE(screen_->TipPanel->activeSelf());
    EXPECT_EQ(screen_->TipContent->text(), "Assets do not match the server. Please download again.");
    EXPECT_TRUE(log.Contains("[BundleDownloader] Downloaded File CRC Mismatch: d.bundle."));
    // The first attempt and three retries make at least four requests.
    EXPECT_GE(server_->Count("d.bundle"), 4);
    EXPECT_FALSE(fs::exists(persist() / "d.bundle"));
    EXPECT_FALSE(fs::exists(persist() / "BundleManifest.dat"));
    EXPECT_EQ(BX::BundleManager::Instance()->bundleManifest, nullptr);
    // The CDN mends the file: the next retry installs the right bytes.
    server_->ClearFaults();
    ASSERT_TRUE(RunToFinish(4));
    EXPECT_EQ(ReadFile(persist() / "d.bundle"), ReadFile(cdn("2.0") / "d.bundle"));
    ExpectConsistent();
}

TEST_F(HotUpdateE2ETest, UpdateServerDownOfflineUsesTheInstalledSet) {
    ASSERT_TRUE(FreshInstallRun());
    server_->SetMode("down");
    int before = Fetches();
    Hook(false);
    ASSERT_TRUE(RunToFinish());
    EXPECT_EQ(BX::BundleManager::Instance()->bundleManifest->BundleVersion, "2.0");
    EXPECT_EQ(Fetches(), before);
    ExpectConsistent();
}

TEST_F(HotUpdateE2ETest, UpdateServerGoneOfflineUsesTheBuiltinSet) {
    // The address has to be read before the reset, which leaves server_ null.
    std::string url = server_->updateUrl();
    server_.reset();  // nothing listens any more
    Hook(false, url);
    ASSERT_TRUE(RunToFinish(0, 30000));
    EXPECT_EQ(BX::BundleManager::Instance()->bundleManifest->BundleVersion, "1.0");
    EXPECT_EQ(BX::BundleManager::Instance()->bundleManifest->GetBundleData("a.bundle")->Location,
              BundleLocation::Streaming);
    ExpectConsistent();
}

TEST_F(HotUpdateE2ETest, UpdateServerDownOnlineWaitsOnTheNetworkPrompt) {
    server_->SetMode("down");
    Hook(true);
    ASSERT_TRUE(StepUntil([&] { return screen_->TipPanel->activeSelf(); }, 30000));
    EXPECT_EQ(screen_->TipContent->text(), "Getting update info failed. Please check out the connection.");
    // The updater has asked twice by the time the prompt shows.
    EXPECT_EQ(server_->UpdateRequests(), 2);
    // The server must answer again before RunToFinish presses retry, because that call allows a
    // single click.
    server_->SetMode("normal");
    ASSERT_TRUE(RunToFinish(1));
    EXPECT_EQ(BX::BundleManager::Instance()->bundleManifest->BundleVersion, "2.0");
    ExpectConsistent();
}

TEST_F(HotUpdateE2ETest, ForceUpdate) {
    server_->SetForce("https://store.example.com/shop", "Version 3 is out");
    Hook();
    ASSERT_TRUE(StepUntil([&] { return screen_->TipPanel->activeSelf(); }));
    EXPECT_EQ(screen_->TipContent->text(), "Version 3 is out");
    EXPECT_EQ(screen_->TipButtonText->text(), "Update");
    // Sixty further frames show that the update waits for the player and neither finishes nor
    // starts a download.
    engine_.RunFrames(60);
    EXPECT_EQ(event12_, 0);
    EXPECT_EQ(Fetches(), 0);
    screen_->TipButton->Click();
    EXPECT_EQ(engine_.application().openedUrls, std::vector<std::string>{"https://store.example.com/shop"});
    EXPECT_TRUE(engine_.application().quitRequested);
    EXPECT_EQ(BX::BundleManager::Instance()->bundleManifest, nullptr);
}

TEST_F(HotUpdateE2ETest, BuiltinNewerThanTheServer) {
    SetSpec builtin = Set("3.0", "b3", "newer ");
    // SetUp has already put the 1.0 set here, so it is cleared before the newer one is built.
    fs::remove_all(streaming());
    BuildBuiltin(builtin);
    Hook();
    ASSERT_TRUE(RunToFinish());
    EXPECT_EQ(BX::BundleManager::Instance()->bundleManifest->BundleVersion, "3.0");
    EXPECT_EQ(Fetches(), 0);
    EXPECT_FALSE(fs::exists(persist() / "BundleManifest.dat"));
    ExpectConsistent();
}

// The dev-server executable itself: its first line names the port, and a fresh install
// against it works.
TEST_F(HotUpdateE2ETest, AgainstTheDevServerExecutable) {
    std::string exe = std::string(BX_BINARY_DIR) + "/tools/dev-server/dev-server";
    if (!fs::exists(exe)) GTEST_SKIP() << "dev-server not built: " << exe;
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t pid = fork();
    if (pid == 0) {
        // The server's standard output goes into the pipe, where the parent reads the port line.
        dup2(out[1], 1);
        close(out[0]);
        std::string folder = cdn("2.1").string();
        execl(exe.c_str(), exe.c_str(), "--port", "0", "--quiet", "--fault", "a.bundle=status,status=404,host=0",
              folder.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl fails; the exit closes the pipe, and fgets in the parent returns
        // null instead of waiting.
        _exit(127);
    }
    close(out[1]);
    FILE* f = fdopen(out[0], "r");
    char line[256] = {};
    ASSERT_NE(fgets(line, sizeof line, f), nullptr);
    int port = 0;
    ASSERT_EQ(sscanf(line, "port=%d", &port), 1) << line;
    Hook(true, "http://127.0.0.1:" + std::to_string(port) + "/update");
    bool ok = RunToFinish();
    // The server is stopped and reaped before ok is asserted, so a failed update does not leave it
    // running.
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    fclose(f);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The fixture's own server offers 2.0, so 2.1 shows that the executable supplied the files.
    EXPECT_EQ(BX::BundleManager::Instance()->bundleManifest->BundleVersion, "2.1");
    ExpectConsistent();
}
