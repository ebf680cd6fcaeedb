/*
 * Runs hot updates inside the test process, from made-up bundle contents to a check of what ended
 * up on the device. A test describes sets as SetSpec values, has them built into the streaming
 * folder or a per-version server folder, and starts the singleton updater with the fixture's
 * handler attached. The updater reports to that handler, which logs the callbacks and by default
 * sets Continue so that a run needs nobody to answer. Frames are stepped until the handler has
 * seen the finish, and the test can then compare the installed files with the manifest. The
 * updater and downloader are process-wide, so they are destroyed after each test.
 */
#pragma once
// Shared set-up of the hot-update tests: a fresh device (persistent and streaming folders
// in a temp folder), a built-in bundle set, server bundle sets made with the bundle
// builder, a recording update handler, and a loop that steps frames until the update ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/bundles/BundleManager.h"
#include "content/bundles/BundleManifest.h"
#include "content/files/HashUtil.h"
#include "content/update/BXGameUpdater.h"
#include "content/update/BundleDownloader.h"
#include "content/update/IUpdateHandler.h"
#include "foundation/config/GameConfig.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/WebRequest.h"
#include "tests/support/TempDir.h"
#include "tools/bundle-builder/BundleBuilder.h"

namespace bxupdate {

namespace fs = std::filesystem;
using BX::BXGameUpdater;
using BX::Bundle::BundleDownloader;
using BX::Bundle::BundleLocation;
using BX::Bundle::BundleManifest;

// Files of a bundle set: bundle name -> (file path below the source -> content), plus raw files.
struct SetSpec {
    // Also names folders: a server set of version 1.0.1 is built into cdn-1.0.1.
    std::string version;
    std::map<std::string, std::map<std::string, std::string>> bundles;
    // Each path lies directly below the source root and is listed on its own, outside the bundles.
    std::map<std::string, std::string> raw;
};

inline void WriteFile(const fs::path& p, const std::string& content) {
    fs::create_directories(p.parent_path());
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // when the function returns. An existing file is replaced.
    std::ofstream(p, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
}

// A missing file reads as an empty string, the same as an empty one, so check existence separately
// where that matters.
inline std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Builds the set into `out` (manifest + files); location 0 streaming, 1 persistent.
inline void BuildSet(const fs::path& work, const fs::path& out, const SetSpec& spec, int location) {
    // The location is part of the name so that a built-in and a server set of one version keep
    // separate sources, such as src-1.0.1-0 and src-1.0.1-1. Clearing the folder stops files of an
    // earlier build with the same name from staying behind.
    fs::path src = work / ("src-" + spec.version + "-" + std::to_string(location));
    fs::remove_all(src);
    nlohmann::json bundles = nlohmann::json::array();
    for (const auto& [name, files] : spec.bundles) {
        // The name up to its first dot gives the folder: lua.bundle becomes B_lua, and a name
        // without a dot is used whole. Names within one set must differ before that dot, or their
        // files would land in the same folder.
        std::string folder = "B_" + name.substr(0, name.find('.'));
        for (const auto& [file, content] : files) WriteFile(src / folder / file, content);
        bundles.push_back({{"name", name}, {"files", {folder}}});
    }
    nlohmann::json raw = nlohmann::json::array();
    for (const auto& [file, content] : spec.raw) {
        WriteFile(src / file, content);
        raw.push_back(file);
    }
    WriteFile(src / "bundles.json", nlohmann::json{{"version", spec.version}, {"bundles", bundles}, {"raw", raw}}.dump());
    // A failed assertion returns from this function only; the calling test carries on unless it
    // checks for fatal failures itself.
    ASSERT_TRUE(BX::Tools::BuildBundles({src.string(), out.string(), "", location}));
}

// Records every callback in order; answers prompts by itself unless told not to.
class RecordingHandler : public BX::Util::IUpdateHandler {
public:
    std::vector<std::string> calls;
    float megabytes = -1;
    int totalFiles = -1;
    std::vector<int> downloadErrors, updateErrors;
    int finished = 0;
    bool autoContinue = true;
    // Both application-update callbacks fill the URL and message, so only the calls log tells
    // which one arrived.
    std::string forceUrl, forceMessage, command;
    std::function<void(int, float)> onProgress;
    std::optional<std::string> channel;

    BXGameUpdater* updater() { return BXGameUpdater::Instance(); }
    void OnBeginUpdate() override { calls.push_back("BeginUpdate"); }
    void OnCheckUpdate() override { calls.push_back("CheckUpdate"); }
    void OnBreakUpdate(int) override { calls.push_back("BreakUpdate"); }
    void OnApplicationUpdate(const std::string& url, const std::string& m) override {
        calls.push_back("ApplicationUpdate");
        forceUrl = url;
        forceMessage = m;
    }
    void OnApplicationForceUpdate(const std::string& url, const std::string& m) override {
        calls.push_back("ApplicationForceUpdate");
        forceUrl = url;
        forceMessage = m;
    }
    void OnBeginDownloadBundles(int n, float mb) override {
        calls.push_back("BeginDownloadBundles");
        totalFiles = n;
        megabytes = mb;
        // Consent is given within the callback, before control returns to the updater. With
        // autoContinue off, the test has to set Continue itself.
        if (autoContinue) updater()->Continue = true;
    }
    void OnDownloadBundlesProgressChanged(int index, float p, float) override {
        // The number of progress callbacks varies with transfer timing, so a run of them leaves
        // one entry and the log can be compared exactly. Progress that resumes after an error adds
        // a new entry. The onProgress hook still sees every call.
        if (calls.empty() || calls.back() != "Progress") calls.push_back("Progress");
        if (onProgress) onProgress(index, p);
    }
    void OnDownloadBundlesError(int e) override {
        calls.push_back("DownloadBundlesError:" + std::to_string(e));
        downloadErrors.push_back(e);
        if (autoContinue) updater()->Continue = true;
    }
    void OnFinishDownloadBundles() override { calls.push_back("FinishDownloadBundles"); }
    void OnUpdateError(int e) override {
        calls.push_back("UpdateError:" + std::to_string(e));
        updateErrors.push_back(e);
        if (autoContinue) updater()->Continue = true;
    }
    void OnReceiveServerCommand(const std::string& c) override {
        calls.push_back("ServerCommand");
        command = c;
    }
    void OnFinishUpdate() override {
        calls.push_back("FinishUpdate");
        ++finished;
    }
    std::optional<std::string> GetPackChannel() override { return channel; }
};

class UpdateFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine_.application().persistentDataPath = tmp_.path("persist");
        engine_.application().streamingAssetsPath = tmp_.path("streaming");
        fs::create_directories(tmp_.path("persist"));
        // The channel contains a space and an ampersand, characters that must be escaped when
        // placed in a URL query.
        engine::Resources::RegisterText(
            "Configuration", R"({"gitVersion": "1.2.3", "CHANNEL": "dev channel&co", "HotUpdate": ""})");
        BX::Conf::GameConfig::Load();
    }
    void TearDown() override {
        // The updater was given a pointer to handler_, which dies with the fixture object right
        // after this, so the singleton must go first.
        BXGameUpdater::DestroyInstance();
        BundleDownloader::DestroyInstance();
    }

    fs::path persist() const { return tmp_.root() / "persist" / "Bundles"; }
    fs::path staging() const { return tmp_.root() / "persist" / "Downloads" / "Bundles"; }
    fs::path streaming() const { return tmp_.root() / "streaming" / "Bundles"; }
    fs::path cdn(const std::string& v) const { return tmp_.root() / ("cdn-" + v); }

    void BuildBuiltin(const SetSpec& spec) { BuildSet(tmp_.root(), streaming(), spec, 0); }
    void BuildServer(const SetSpec& spec) { BuildSet(tmp_.root(), cdn(spec.version), spec, 1); }

    // Prepares the updater the way the update state does.
    BXGameUpdater* Prepare(const std::string& url, bool online = true) {
        auto* u = BXGameUpdater::Instance();
        u->UpdateHandler = &handler_;
        u->IsOnlineGame = online;
        u->ResourceID = "11";
        u->UpdateURL = url;
        return u;
    }

    // Steps frames (letting the network run in between) until pred holds.
    bool StepUntil(const std::function<bool()>& pred, int maxWallMs = 20000) {
        // The limit is wall time because transfers take real time, while each step advances the
        // engine by a fixed 1/30 s: 90 steps are three engine seconds however long they took. The
        // predicate is tested first, so one that already holds returns true without a frame.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxWallMs);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            engine::WebRequest::WaitForActivity(2);
            engine_.Step(1.0f / 30.0f);
        }
        return true;
    }

    // The finish count covers the whole test, so a second run needs handler_.finished set back to
    // 0, or it returns before any frame is stepped.
    bool RunUpdate(const std::string& url, bool online = true, int maxWallMs = 20000) {
        Prepare(url, online)->BeginUpdate();
        return StepUntil([&] { return handler_.finished > 0; }, maxWallMs);
    }

    // The folder invariant: every record of the manifest in force has its file where its
    // location says, with the manifest's size and MD5.
    void ExpectConsistent() {
        auto manifest = BX::BundleManager::Instance()->bundleManifest;
        ASSERT_NE(manifest, nullptr);
        for (const auto& r : manifest->GetAllBundleData()) {
            ASSERT_NE(r->Location, BundleLocation::Server) << r->Name;
            ASSERT_NE(r->Location, BundleLocation::Download) << r->Name;
            std::string path = *r->BundlePath();
            ASSERT_TRUE(fs::is_regular_file(path)) << path;
            EXPECT_EQ(static_cast<int64_t>(fs::file_size(path)), r->FileSize) << path;
            EXPECT_EQ(BX::Util::HashUtil::GetFileHash(path, 0), r->FileCRC) << path;
        }
        // And the saved manifest, when there is one, lists the same.
        auto saved = BundleManifest::CreateFromFile((persist() / "BundleManifest.dat").string());
        // The first record stands for the whole manifest: if it is a streaming one, the saved
        // manifest is not compared. A saved manifest of another version is skipped too. Calling
        // front() needs at least one record.
        if (saved && manifest->GetAllBundleData().front()->Location != BundleLocation::Streaming &&
            saved->BundleVersion == manifest->BundleVersion) {
            for (const auto& r : saved->GetAllBundleData()) {
                auto in = manifest->GetBundleData(r->Name);
                ASSERT_NE(in, nullptr) << r->Name;
                EXPECT_EQ(in->FileCRC, r->FileCRC);
                EXPECT_EQ(in->Location, r->Location);
            }
        }
    }

    // Declared first and therefore destroyed last, so the folders outlive the engine and the
    // handler.
    bxtest::TempDir tmp_;
    engine::Engine engine_;
    RecordingHandler handler_;
};

}  // namespace bxupdate
