#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/ClientHost.h"
#include "content/resources/ResourceManager.h"
#include "content/update/GameUpdateMgr.h"
#include "platform/audio/AudioLog.h"
#include "platform/engine/Engine.h"
#include "platform/engine/UI.h"
#include "presentation/audio/AudioManager.h"
#include "tools/bundle-builder/BundleBuilder.h"
#include "tools/dev-server/DevServer.h"

namespace fs = std::filesystem;

namespace {

// A content folder made from demo/ with the built-in set, a CDN folder with the newer
// set (or the same one), a data folder, and the local update server and CDN over it.
class ClientE2E : public ::testing::Test {
protected:
    fs::path root, content, cdn, data;
    std::unique_ptr<bxdev::DevServer> server;

    void SetUp() override {
        root = fs::temp_directory_path() / ("bx-e2e-" + std::to_string(::getpid()));
        fs::remove_all(root);
        content = root / "content";
        cdn = root / "cdn";
        data = root / "data";
        fs::create_directories(content);
        const fs::path demo = fs::path(BX_SOURCE_DIR) / "demo";
        fs::copy(demo / "Configuration.json", content / "Configuration.json");
        fs::copy(demo / "Scenes", content / "Scenes", fs::copy_options::recursive);
        ASSERT_TRUE(BX::Tools::BuildBundles({(demo / "bundles/v1").string(), (content / "StreamingAssets/Bundles").string(), "", 0}));
    }
    void TearDown() override {
        server.reset();
        fs::remove_all(root);
    }

    void Serve(const char* set, bxdev::UpdateMode mode = bxdev::UpdateMode::Normal) {
        const fs::path demo = fs::path(BX_SOURCE_DIR) / "demo";
        ASSERT_TRUE(BX::Tools::BuildBundles({(demo / "bundles" / set).string(), cdn.string(), "", 0}));
        bxdev::Options o;
        o.folder = cdn.string();
        o.mode = mode;
        server = std::make_unique<bxdev::DevServer>(o);
        ASSERT_TRUE(server->Start());
    }

    // Runs the client executable; returns its exit status and fills its output.
    int RunClient(std::string& out, int frames = 150) {
        std::string cmd = std::string(BX_BINARY_DIR) + "/app/bxclient --fixed-step --log-level warning --frames " +
                          std::to_string(frames) + " --content '" + content.string() + "' --data '" + data.string() +
                          "' --update-url '" + server->updateUrl() + "' 2>&1";
        FILE* p = ::popen(cmd.c_str(), "r");
        if (!p) return -1;
        out.clear();
        char buf[4096];
        while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        int status = ::pclose(p);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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

bool Has(const std::string& out, const std::string& s) { return out.find(s) != std::string::npos; }

TEST_F(ClientE2E, FreshBootDownloadsTheNewerSetRunsItsScriptsAndASecondBootDownloadsNothing) {
    Serve("v2");
    std::string out;
    ASSERT_EQ(RunClient(out), 0) << out;
    EXPECT_TRUE(Has(out, "[state] UpdateState")) << out;
    EXPECT_TRUE(Has(out, "[screen] 正在进入游戏场景·...")) << out;
    EXPECT_TRUE(Has(out, "[demo] main script 1.0.1")) << out;
    EXPECT_TRUE(Has(out, "[demo] shop tick 1: 10 coins")) << out;
    EXPECT_TRUE(Has(out, "[demo] the shop closes (scripts 1.0.1)")) << out;  // quit reached the bridge
    EXPECT_TRUE(Has(out, "4 file(s) downloaded")) << out;  // scripts, sounds, furniture, shop table
    EXPECT_LT(out.find("[state] UpdateState"), out.find("[state] LoadingState"));
    EXPECT_LT(out.find("[state] LoadingState"), out.find("[state] MapState"));

    ASSERT_EQ(RunClient(out), 0) << out;
    EXPECT_TRUE(Has(out, "0 file(s) downloaded")) << out;
    EXPECT_TRUE(Has(out, "[demo] main script 1.0.1")) << out;
}

TEST_F(ClientE2E, ServerWithTheBuiltInVersionLeavesTheBuiltInScripts) {
    Serve("v1");
    std::string out;
    ASSERT_EQ(RunClient(out), 0) << out;
    EXPECT_TRUE(Has(out, "0 file(s) downloaded")) << out;
    EXPECT_TRUE(Has(out, "[demo] main script 1.0.0 (the built-in scripts)")) << out;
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
    EXPECT_EQ(client.view().downloads(), 0);  // the view is off; the screen counted for it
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

}  // namespace
