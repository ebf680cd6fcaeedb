// The client executable on the demo content against the local update server and CDN:
// what a newcomer sees, the prompts, the unattended retries, the summary, the repair of
// installed files, and the keys at a terminal.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>

#include <chrono>

#include "app/ClientHost.h"
#include "content/resources/ResourceManager.h"
#include "content/update/GameUpdateMgr.h"
#include "platform/audio/AudioLog.h"
#include "platform/engine/Engine.h"
#include "platform/engine/UI.h"
#include "presentation/audio/AudioManager.h"
#include "tests/e2e/ClientFixture.h"

using namespace bxe2e;

namespace {

class ClientE2E : public ClientFixture {
protected:
    // "9.4": the size of a served set in KiB as the view prints it.
    std::string SetSizeKiB(const std::string& set) {
        auto m = BX::Bundle::BundleManifest::CreateFromFile((Cdn(set) / "BundleManifest.dat").string());
        int64_t total = 0;
        for (const auto& r : m->GetAllBundleData()) total += r->FileSize;
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", static_cast<double>(total) / 1024);
        return text;
    }
    // "4 file(s) downloaded; 4 file(s) installed": every file of a served set.
    std::string WholeSetCounts(const std::string& set) {
        auto m = BX::Bundle::BundleManifest::CreateFromFile((Cdn(set) / "BundleManifest.dat").string());
        std::string n = std::to_string(m->GetAllBundleData().size());
        return n + " file(s) downloaded; " + n + " file(s) installed";
    }
    ClientOptions InProcess() {
        ClientOptions o;
        o.content = content.string();
        o.data = data.string();
        o.updateUrl = server->updateUrl();
        o.fixedStep = true;
        o.view = false;
        o.logLevel = 2;
        return o;
    }
};

}  // namespace

TEST_F(ClientE2E, FreshBootDownloadsTheNewerSetRunsItsScriptsAndASecondBootDownloadsNothing) {
    Serve("v2");
    std::string out;
    ASSERT_EQ(RunClient(out), 0) << out;
    EXPECT_TRUE(Has(out, "[state] UpdateState")) << out;
    EXPECT_TRUE(Has(out, "[screen] 正在进入游戏场景·...")) << out;
    EXPECT_TRUE(Has(out, "[demo] main script 1.0.1")) << out;
    EXPECT_TRUE(Has(out, "[demo] shop tick 1: 10 coins")) << out;
    EXPECT_TRUE(Has(out, "[demo] the shop closes (scripts 1.0.1)")) << out;  // quit reached the bridge
    EXPECT_TRUE(Has(out, "; bundles 1.0.1; " + WholeSetCounts("v2") + ";")) << out;
    // The full bar with the set's size: the view rounds down, so 100% means every byte.
    const std::string size = SetSizeKiB("v2");
    EXPECT_TRUE(Has(out, "[progress] [####################] 100%  " + size + " of " + size + " KiB")) << out;
    EXPECT_LT(out.find("[state] UpdateState"), out.find("[state] LoadingState"));
    EXPECT_LT(out.find("[state] LoadingState"), out.find("[state] MapState"));
    ExpectWholeSet(out);

    ASSERT_EQ(RunClient(out), 0) << out;
    EXPECT_TRUE(Has(out, "0 file(s) downloaded; 0 file(s) installed")) << out;
    EXPECT_TRUE(Has(out, "[demo] main script 1.0.1")) << out;
}

TEST_F(ClientE2E, ServerWithTheBuiltInVersionLeavesTheBuiltInScripts) {
    Serve("v1");
    std::string out;
    ASSERT_EQ(RunClient(out), 0) << out;
    EXPECT_TRUE(Has(out, "0 file(s) downloaded")) << out;
    EXPECT_TRUE(Has(out, "[demo] main script 1.0.0 (the built-in scripts)")) << out;
}

// The counts come from the update itself, not from what the view printed.
TEST_F(ClientE2E, QuietViewStillCountsTheFiles) {
    Serve("v2");
    std::string out;
    ASSERT_EQ(RunClient(out, {"--quiet-view", "--exit-at-map"}), 0) << out;
    EXPECT_FALSE(Has(out, "[state]")) << out;
    EXPECT_TRUE(Has(out, "bundles 1.0.1; " + WholeSetCounts("v2"))) << out;
}

// While bytes arrive the bar moves with them (a slow CDN shows the steps between).
TEST_F(ClientE2E, TheProgressBarFollowsTheBytesOfTheUpdate) {
    Serve("v2");
    server->SetFault("lua.bundle", {bxdev::FaultKind::Slow, 0, -1, 1, 4000});
    std::string out;
    ASSERT_EQ(RunClient(out, {"--exit-at-map"}), 0) << out;
    std::string during = out.substr(0, out.find("[state] LoadingState"));
    int between = 0;
    for (size_t at = during.find("[progress] "); at != std::string::npos; at = during.find("[progress] ", at + 1)) {
        int percent = std::stoi(during.substr(during.find(']', at + 12) + 1));
        if (percent > 0 && percent < 100) ++between;
    }
    EXPECT_GE(between, 2) << out;
    EXPECT_TRUE(Has(during, " of " + SetSizeKiB("v2") + " KiB")) << out;
}

// Nobody can press Retry in an unattended run: the prompt is printed and the run ends on
// it at once, non-zero, with the error's text.
TEST_F(ClientE2E, AnErrorPromptIsPrintedAndAnUnattendedRunEndsOnItWithItsText) {
    Serve("v2", bxdev::UpdateMode::Down);
    std::string out;
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(RunClient(out, {"--seconds", "600"}), 1) << out;
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(60));
    const std::string text = "Getting update info failed. Please check out the connection.";
    EXPECT_TRUE(Has(out, "[tip] " + text + " [Retry]")) << out;
    EXPECT_TRUE(Has(out, "bxclient: stopped on the update screen: " + text + " [Retry]")) << out;
    EXPECT_TRUE(Has(out, "map state not reached; bundles None; 0 file(s) downloaded; 0 file(s) installed")) << out;
}

// --retry presses Retry after --retry-after seconds; after a cut transfer that retry goes
// to the second CDN, which is healthy, and the update ends well.
TEST_F(ClientE2E, UnattendedRetriesTakeACutTransferToTheNextCdn) {
    Serve("v2");
    server->SetFault("lua.bundle", {bxdev::FaultKind::CloseMidBody, 0, 0, -1});  // host 0 always cuts it
    std::string out;
    ASSERT_EQ(RunClient(out, {"--exit-at-map", "--retry", "1", "--retry-after", "0.5"}), 0) << out;
    EXPECT_TRUE(Has(out, "[tip] Downloading assets failed. Please check out the connection. [Retry]")) << out;
    EXPECT_TRUE(Has(out, "[retry] pressing Retry in 0.5 s (1 left)")) << out;
    EXPECT_EQ(server->Count("lua.bundle", 0), 1);
    EXPECT_EQ(server->Count("lua.bundle", 1), 1);
    EXPECT_TRUE(Has(out, WholeSetCounts("v2"))) << out;
    ExpectWholeSet(out);
}

// An installed file deleted or cut short on the device is fetched again at the next
// start; the scripts run from the whole set.
TEST_F(ClientE2E, ADeletedAndATruncatedInstalledFileAreFetchedAgain) {
    Serve("v2");
    std::string out;
    ASSERT_EQ(RunClient(out, {"--exit-at-map"}), 0) << out;
    fs::remove(data / "Bundles" / "lua.bundle");
    fs::resize_file(data / "Bundles" / "shop.csv", 5);
    ASSERT_EQ(RunClient(out, {"--exit-at-map"}), 0) << out;
    EXPECT_TRUE(Has(out, "2 file(s) downloaded; 2 file(s) installed")) << out;
    EXPECT_FALSE(Has(out, "not found")) << out;
    EXPECT_EQ(ExpectWholeSet(out), "1.0.1");
}

TEST_F(ClientE2E, UpdateServerDownHoldsTheUpdateScreenUntilARetrySucceeds) {
    Serve("v2", bxdev::UpdateMode::Down);
    ClientHost client(InProcess());
    ASSERT_TRUE(client.Boot());
    for (int i = 0; i < 400 && !client.engine().Find("UIRoot/UpdatePanel/TipPanel"); ++i) client.Frame();
    EXPECT_EQ(ClientHost::StateName(), "UpdateState");
    auto* screen = client.engine().Find("UIRoot/UpdatePanel")->GetComponent<varnelo::GameUpdateMgr>();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->TipButton, nullptr);
    ASSERT_TRUE(screen->TipPanel && screen->TipPanel->activeSelf()) << "no error shown";

    server->SetMode(bxdev::UpdateMode::Normal);
    EXPECT_TRUE(screen->TipButton->Click());
    for (int i = 0; i < 600 && ClientHost::StateName() != "MapState"; ++i) client.Frame();
    EXPECT_EQ(ClientHost::StateName(), "MapState");
    EXPECT_NE(client.SummaryLine().find(WholeSetCounts("v2")), std::string::npos);  // view off
    client.Quit();
}

// The newer set carries the demo's sounds: packed from .wav files by the bundle builder,
// downloaded, opened by the loading state and loaded as clips by the audio manager.
TEST_F(ClientE2E, TheNewerSetsSoundsLoadAsClipsAndPlay) {
    Serve("v2");
    ClientHost client(InProcess());
    ASSERT_TRUE(client.Boot());
    for (int i = 0; i < 600 && ClientHost::StateName() != "MapState"; ++i) client.Frame();
    ASSERT_EQ(ClientHost::StateName(), "MapState");
    BX::AudioManager* audio = BX::AudioManager::Instance();
    ASSERT_NE(audio, nullptr);
    EXPECT_FLOAT_EQ(audio->GetAudioLength("Sound/Music/shop_theme.wav"), 2.0f);
    EXPECT_FLOAT_EQ(audio->GetAudioLength("Sound/Effect/click.wav"), 0.06f);
    const uint64_t before = audio::AudioLog::SoundsStarted();
    audio->PlayMusic("shop_theme.wav");
    EXPECT_TRUE(audio->PlayEffect("click.wav"));
    EXPECT_EQ(audio::AudioLog::SoundsStarted(), before + 2);
    client.Quit();
}

// At a terminal the prompt waits for a key: r presses its button (the update server is
// still down, so the prompt comes back), q ends the run on it.
TEST_F(ClientE2E, AtATerminalRRetriesAndQQuits) {
    Serve("v2", bxdev::UpdateMode::Down);
    std::vector<std::string> args = ClientArgs({"--seconds", "600"}, false);  // real time: it waits for us
    args.insert(args.begin(), ClientExe());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int master = -1;
    pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    std::string out;
    // Reads until `what` shows (or 30 s pass).
    auto until = [&](const std::string& what, size_t from) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (out.find(what, from) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char buf[4096];
            ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0) break;
            out.append(buf, static_cast<size_t>(n));
        }
        return out.find(what, from);
    };
    size_t first = until("[keys] r: Retry, q: quit", 0);
    ASSERT_NE(first, std::string::npos) << out;
    ASSERT_EQ(::write(master, "r", 1), 1);
    size_t second = until("[keys] r: Retry, q: quit", first + 1);
    EXPECT_NE(second, std::string::npos) << out;
    EXPECT_EQ(server->UpdateRequests(), 4);  // two attempts per query
    ASSERT_EQ(::write(master, "q", 1), 1);
    until("in all", 0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(master);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << out;
    EXPECT_TRUE(Has(out, "bxclient: stopped on the update screen: Getting update info failed.")) << out;
}
