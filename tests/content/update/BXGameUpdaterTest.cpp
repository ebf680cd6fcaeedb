// The hot updater: the update request, the decision per record, the version gate, the
// fall-back choice, the callback order, the install and the saved manifest.
#include "content/update/BXGameUpdater.h"

#include <gtest/gtest.h>

#include "content/update/BundleDownloader.h"
#include "foundation/events/EventManager.h"
#include "tests/content/bundles/ManifestCuts.h"
#include "tests/content/update/UpdateFixture.h"
#include "tests/support/LocalHttpServer.h"
#include "tools/dev-server/DevServer.h"

using namespace bxupdate;
using BX::Bundle::BundleData;
using BX::Bundle::BundleDataRef;
using Err = BXGameUpdater::ErrorCode;

namespace {

// Against kServer below, a.bundle and c.csv differ while b.bundle is the same, so a normal update
// fetches two files and keeps the third from the package.
const SetSpec kBuiltin{"1.0", {{"a.bundle", {{"a.txt", "old a"}}}, {"b.bundle", {{"b.txt", "old b"}}}}, {{"c.csv", "1"}}};
const SetSpec kServer{"2.0", {{"a.bundle", {{"a.txt", "new a!"}}}, {"b.bundle", {{"b.txt", "old b"}}}}, {{"c.csv", "2"}}};

class BXGameUpdaterTest : public UpdateFixture {
protected:
    // Builds the set and serves the folder of its version. The options come by value: a caller may
    // preset things such as a command, but the folder is replaced here in any case.
    void StartServer(const SetSpec& spec, bxdev::Options o = {}) {
        BuildServer(spec);
        o.folder = cdn(spec.version).string();
        server_ = std::make_unique<bxdev::DevServer>(o);
        ASSERT_TRUE(server_->Start());
    }
    // The server goes first, since it serves a folder that belongs to the base fixture.
    void TearDown() override {
        server_.reset();
        UpdateFixture::TearDown();
    }
    // Reads the manifest back from disk rather than from the updater's memory. The result is null
    // when no manifest was saved, and one test relies on that.
    std::shared_ptr<BundleManifest> Saved() {
        return BundleManifest::CreateFromFile((persist() / "BundleManifest.dat").string());
    }
    std::unique_ptr<bxdev::DevServer> server_;
};

// Counts regular files directly in the folder; subfolders are neither counted nor entered.
int StagedFiles(const fs::path& dir) {
    int n = 0;
    for (auto& e : fs::directory_iterator(dir)) n += e.is_regular_file();
    return n;
}

}  // namespace

TEST_F(BXGameUpdaterTest, SetUpMakesBothBundleFolders) {
    // The first access alone has to create the folders, without an update being started. The
    // decision test below depends on this as well.
    BXGameUpdater::Instance();
    EXPECT_TRUE(fs::is_directory(persist()));
    EXPECT_TRUE(fs::is_directory(staging()));
}

TEST_F(BXGameUpdaterTest, TheUpdateRequestFormByteForByte) {
    BuildBuiltin(kBuiltin);
    bxtest::LocalHttpServer http;
    // A well-formed answer whose data is empty, which is different from a malformed one: it means
    // there is nothing to download.
    http.On("/update", bxtest::Reply{200, R"({"data":{}})", "application/json"});
    ASSERT_TRUE(RunUpdate(http.url("/update")));
    auto reqs = http.Requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].method, "POST");
    // The channel contains a space and an ampersand, sent as %20 and %26. A bare ampersand would
    // end the field and start another one.
    EXPECT_EQ(reqs[0].body, "resource_id=11&version=1.2.3&channel=dev%20channel%26co");
    EXPECT_EQ(reqs[0].Header("Content-Type"), "application/x-www-form-urlencoded");
    // No "download_url": no error, the built-in set goes into force.
    EXPECT_EQ(handler_.calls, std::vector<std::string>{"FinishUpdate"});
    // This compares identity, not content: the manifest in force is the very object the updater
    // loaded as the built-in one.
    EXPECT_EQ(BX::BundleManager::Instance()->bundleManifest, BXGameUpdater::Instance()->BuiltinManifest());
}

TEST_F(BXGameUpdaterTest, ThePackChannelReplacesTheConfiguredOne) {
    BuildBuiltin(kBuiltin);
    bxtest::LocalHttpServer http;
    http.On("/update", bxtest::Reply{200, R"({"data":{}})"});
    handler_.channel = "main store";
    ASSERT_TRUE(RunUpdate(http.url("/update")));
    EXPECT_EQ(http.Requests().at(0).body, "resource_id=11&version=1.2.3&channel=main%20store");
}

TEST_F(BXGameUpdaterTest, TwoAttemptsOfFiveSecondsThenNetworkOnline) {
    BuildBuiltin(kBuiltin);
    bxtest::LocalHttpServer http;
    bxtest::Reply hang;
    // The server takes the request but gives no reply, so only the updater's own timeout can end
    // an attempt.
    hang.hang = true;
    http.On("/update", hang);
    // With this off the handler records an error but does not answer it, which keeps the updater
    // waiting where the error arose.
    handler_.autoContinue = false;
    Prepare(http.url("/update"))->BeginUpdate();
    float start = engine::Time::unscaledTime();
    ASSERT_TRUE(StepUntil([&] { return !handler_.updateErrors.empty(); }, 30000));
    float spent = engine::Time::unscaledTime() - start;
    EXPECT_EQ(handler_.updateErrors, std::vector<int>{static_cast<int>(Err::Network)});
    EXPECT_EQ(http.Count("/update"), 2u);
    // Two timeouts of 5 seconds make 10. The lower bound shows that both were waited out in full,
    // the upper one that there was neither a third attempt nor a long pause between them.
    EXPECT_GE(spent, 9.9f);
    EXPECT_LT(spent, 10.5f);
    // It waits for the screen: nothing more happens until Continue.
    engine_.RunFrames(30);
    // The one recorded call is the error itself.
    EXPECT_EQ(handler_.calls.size(), 1u);
    http.Stop();
}

TEST_F(BXGameUpdaterTest, NoUpdateAddressIsNetworkOnlineAndSilentOffline) {
    BuildBuiltin(kBuiltin);
    handler_.autoContinue = false;
    Prepare("", true)->BeginUpdate();
    // Five frames are enough here, unlike with the hanging server: without an address there is no
    // request whose timeout must run out.
    engine_.RunFrames(5);
    EXPECT_EQ(handler_.updateErrors, std::vector<int>{static_cast<int>(Err::Network)});
}

TEST_F(BXGameUpdaterTest, NoUpdateAddressOfflineFallsBack) {
    BuildBuiltin(kBuiltin);
    // The second argument is false for offline. The missing address is then not reported, and the
    // update goes straight to its finish with the built-in set.
    ASSERT_TRUE(RunUpdate("", false));
    EXPECT_EQ(handler_.calls, std::vector<std::string>{"FinishUpdate"});
}

TEST_F(BXGameUpdaterTest, BuiltinManifestMissingIsAppDataRetriedAfterContinue) {
    handler_.autoContinue = false;
    engine::LogCapture log;
    // No built-in set has been written at this point, so loading its manifest has to fail even
    // though no server is involved.
    Prepare("", false)->BeginUpdate();
    ASSERT_TRUE(StepUntil([&] { return !handler_.updateErrors.empty(); }));
    EXPECT_EQ(handler_.updateErrors[0], static_cast<int>(Err::AppData));
    EXPECT_TRUE(log.Contains("[BXGameUpdater] Failed to load BundleManifest in StreamingAssets/Bundles!"));
    // The set appears while the updater is waiting. Continue then repeats the load instead of
    // skipping it, and the error count staying at 1 shows that the second try succeeded.
    BuildBuiltin(kBuiltin);
    BXGameUpdater::Instance()->Continue = true;
    ASSERT_TRUE(StepUntil([&] { return handler_.finished > 0; }));
    EXPECT_EQ(handler_.updateErrors.size(), 1u);
}

TEST_F(BXGameUpdaterTest, CallbackOrderAndTheSizeInMebibytes) {
    BuildBuiltin(kBuiltin);
    // 1048576 bytes are exactly one mebibyte, so three such files must be reported as 3.0 with no
    // rounding.
    std::string mib(1048576, 'x');
    SetSpec big{"2.0", {}, {{"one.bin", mib}, {"two.bin", mib + ""}, {"three.bin", mib}}};
    // Changing one byte keeps the size but gives each file its own content, and with it its own
    // digest.
    big.raw["two.bin"][0] = 'y';
    big.raw["three.bin"][0] = 'z';
    StartServer(big);
    ASSERT_TRUE(RunUpdate(server_->updateUrl()));
    EXPECT_EQ(handler_.totalFiles, 3);
    EXPECT_EQ(handler_.megabytes, 3.0f);
    EXPECT_EQ(handler_.calls,
              (std::vector<std::string>{"BeginDownloadBundles", "Progress", "FinishDownloadBundles", "FinishUpdate"}));
    EXPECT_EQ(handler_.finished, 1);
    // Further frames would reveal a finish callback that is sent twice.
    engine_.RunFrames(10);
    EXPECT_EQ(handler_.finished, 1);
    ExpectConsistent();
}

TEST_F(BXGameUpdaterTest, InstallsOneRecordPerFrameSavesPersistentRecordsAndEmptiesStaging) {
    BuildBuiltin(kBuiltin);
    StartServer(kServer);
    int finishDownloadFrame = -1, finishFrame = -1;
    // Notes the frame number of two callbacks to measure how long the install takes. Both
    // overrides call the base first, because the wait below depends on the finished count kept
    // there.
    struct Frames : RecordingHandler {
        int* a;
        int* b;
        void OnFinishDownloadBundles() override {
            RecordingHandler::OnFinishDownloadBundles();
            *a = engine::Time::frameCount();
        }
        void OnFinishUpdate() override {
            RecordingHandler::OnFinishUpdate();
            *b = engine::Time::frameCount();
        }
    } frames;
    frames.a = &finishDownloadFrame;
    frames.b = &finishFrame;
    auto* u = Prepare(server_->updateUrl());
    // The handler is exchanged before BeginUpdate, so that no callback of this run goes to the
    // fixture's own handler.
    u->UpdateHandler = &frames;
    u->BeginUpdate();
    ASSERT_TRUE(StepUntil([&] { return frames.finished > 0; }));
    // Three records: one frame each (skipped ones too).
    EXPECT_GE(finishFrame - finishDownloadFrame, 3);

    auto saved = Saved();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->BundleVersion, "2.0");
    EXPECT_EQ(saved->GetBundleData("a.bundle")->Location, BundleLocation::Persistent);
    EXPECT_EQ(saved->GetBundleData("c.csv")->Location, BundleLocation::Persistent);
    // b.bundle did not change: it keeps the built-in copy.
    EXPECT_EQ(saved->GetBundleData("b.bundle")->Location, BundleLocation::Streaming);
    EXPECT_EQ(server_->Count("b.bundle"), 0);
    // Installed files leave the staging folder; a leftover here would mean that one was copied or
    // skipped.
    EXPECT_EQ(StagedFiles(staging()), 0);
    // The server's manifest itself goes into force, after the locations of its records were
    // changed to where the files now are.
    EXPECT_EQ(BX::BundleManager::Instance()->bundleManifest, u->ServerManifest());
    ExpectConsistent();
}

TEST_F(BXGameUpdaterTest, BuiltinNewerThanServerGoesIntoForceAtOnce) {
    SetSpec builtin = kBuiltin;
    // 3.0 is above the server's 2.0, so the version gate stops the update before any bundle is
    // compared. Nothing is fetched and no manifest is written, hence the null from Saved() below.
    builtin.version = "3.0";
    BuildBuiltin(builtin);
    StartServer(kServer);
    ASSERT_TRUE(RunUpdate(server_->updateUrl()));
    EXPECT_EQ(handler_.calls, std::vector<std::string>{"FinishUpdate"});
    EXPECT_EQ(BX::BundleManager::Instance()->bundleManifest->BundleVersion, "3.0");
    EXPECT_EQ(Saved(), nullptr);
    EXPECT_EQ(server_->Count("a.bundle"), 0);
    ExpectConsistent();
}

TEST_F(BXGameUpdaterTest, DecisionPerRecord) {
    BuildBuiltin(kBuiltin);
    BXGameUpdater::Instance();  // folders
    // The assets argument is the digest that tells whether a record changed, while content yields
    // the hash and size that a file on disk is held against. Keeping them apart lets a case alter
    // one without the other.
    auto rec = [](std::string name, std::string assets, std::string content, BundleLocation loc) {
        return std::make_shared<BundleData>(name, name, assets, BX::Util::HashUtil::Get(content),
                                            static_cast<int64_t>(content.size()), loc, std::vector<std::string>{});
    };
    // The decision is called directly, with no server and no running update. It answers in two
    // ways: the returned list holds what must be downloaded, and the locations in the server
    // manifest are rewritten in place.
    BundleManifest local, server;
    local.BundleVersion = "1.0";
    server.BundleVersion = "2.0";
    // same: equal digests ignoring case keep the local location, its file being there
    // with its size (not hashed)
    local.SetBundleData(rec("same.csv", "ABC", "s", BundleLocation::Persistent));
    server.SetBundleData(rec("same.csv", "abc", "s", BundleLocation::Server));
    // One byte, like the recorded "s", but a different one: if the file were hashed, this record
    // would land in the download list.
    WriteFile(persist() / "same.csv", "t");
    // gone, cut: up to date by digest, but the installed file was deleted or resized
    local.SetBundleData(rec("gone.csv", "1", "g", BundleLocation::Persistent));
    server.SetBundleData(rec("gone.csv", "1", "g", BundleLocation::Server));
    local.SetBundleData(rec("cut.csv", "1", "cccc", BundleLocation::Persistent));
    server.SetBundleData(rec("cut.csv", "1", "cccc", BundleLocation::Server));
    // Two bytes where the record says four, so the size check alone finds it.
    WriteFile(persist() / "cut.csv", "cc");
    // builtin: up to date against a built-in record: trusted without a look
    local.SetBundleData(rec("builtin.csv", "1", "b", BundleLocation::Streaming));
    server.SetBundleData(rec("builtin.csv", "1", "b", BundleLocation::Server));
    // reused: changed, but the installed file already holds the new bytes
    local.SetBundleData(rec("reused.csv", "1", "old", BundleLocation::Persistent));
    server.SetBundleData(rec("reused.csv", "2", "new", BundleLocation::Server));
    WriteFile(persist() / "reused.csv", "new");
    // stale: changed, an old installed file of the same size is not taken
    local.SetBundleData(rec("stale.csv", "1", "aaa", BundleLocation::Persistent));
    server.SetBundleData(rec("stale.csv", "2", "bbb", BundleLocation::Server));
    // Has the same length as the new content "bbb", so the size cannot rule it out and the hash
    // has to.
    WriteFile(persist() / "stale.csv", "aaa");
    // staged: a verified file left in staging by an interrupted update
    server.SetBundleData(rec("staged.csv", "2", "stg", BundleLocation::Server));
    // There is no local record for this name; the staged file is accepted because it matches the
    // hash in the server's record.
    WriteFile(staging() / "staged.csv", "stg");
    // broken staged file (same size, wrong bytes): fetched again
    server.SetBundleData(rec("broken.csv", "2", "good", BundleLocation::Server));
    WriteFile(staging() / "broken.csv", "evil");
    // new record
    server.SetBundleData(rec("new.csv", "2", "n", BundleLocation::Server));

    // The expected names below follow the order in which the records were added to the server
    // manifest, so the sequence is checked along with the selection.
    auto list = BXGameUpdater::DecideServerRecords(server, &local);
    std::vector<std::string> names;
    for (auto& r : list) names.push_back(r->Name);
    EXPECT_EQ(names, (std::vector<std::string>{"gone.csv", "cut.csv", "stale.csv", "broken.csv", "new.csv"}));
    EXPECT_EQ(server.GetBundleData("same.csv")->Location, BundleLocation::Persistent);
    EXPECT_EQ(server.GetBundleData("builtin.csv")->Location, BundleLocation::Streaming);
    EXPECT_EQ(server.GetBundleData("reused.csv")->Location, BundleLocation::Persistent);
    EXPECT_EQ(server.GetBundleData("stale.csv")->Location, BundleLocation::Server);
    // Download marks a file that already lies in staging: it still has to be installed but is not
    // in the list to fetch.
    EXPECT_EQ(server.GetBundleData("staged.csv")->Location, BundleLocation::Download);
    EXPECT_EQ(server.GetBundleData("broken.csv")->Location, BundleLocation::Server);
    EXPECT_EQ(server.GetBundleData("new.csv")->Location, BundleLocation::Server);
}

TEST_F(BXGameUpdaterTest, InstalledOlderThanBuiltinMakesTheBuiltinTheReference) {
    SetSpec builtin = kBuiltin;
    builtin.version = "1.5";
    BuildBuiltin(builtin);
    // An installed 1.0 whose b.bundle differs from the built-in one.
    SetSpec installed{"1.0", {{"a.bundle", {{"a.txt", "old a"}}}, {"b.bundle", {{"b.txt", "ancient b"}}}}, {{"c.csv", "1"}}};
    // Measured against this 1.0 set, b.bundle would count as changed and be downloaded. Measured
    // against the built-in 1.5 it equals the server's, so no download is needed.
    BuildSet(tmp_.root(), persist(), installed, 1);
    StartServer(kServer);
    ASSERT_TRUE(RunUpdate(server_->updateUrl()));
    // b.bundle equals the built-in one: taken from the package, not downloaded.
    EXPECT_EQ(server_->Count("b.bundle"), 0);
    EXPECT_EQ(BX::BundleManager::Instance()->bundleManifest->GetBundleData("b.bundle")->Location,
              BundleLocation::Streaming);
    ExpectConsistent();
}

TEST_F(BXGameUpdaterTest, FallbackChoiceWithoutServer) {
    BuildBuiltin(kBuiltin);
    // An installed set newer than the built-in one, but one file is gone.
    SetSpec installed = kServer;
    BuildSet(tmp_.root(), persist(), installed, 1);
    // The installed manifest remains and still says 2.0. A higher version is therefore not enough
    // for the fall-back; the files it lists must be there too.
    fs::remove(persist() / "a.bundle");
    engine::LogCapture log;
    ASSERT_TRUE(RunUpdate("", false));
    EXPECT_TRUE(log.Contains("[BXGameUpdater] No server and invalid persistent data, use built-in."));
    EXPECT_EQ(BX::BundleManager::Instance()->bundleManifest->BundleVersion, "1.0");
}

TEST_F(BXGameUpdaterTest, FallbackChoiceTakesAValidInstalledSet) {
    BuildBuiltin(kBuiltin);
    // The same installed set as in the case above, but whole, so its 2.0 wins over the built-in
    // 1.0 without a server.
    BuildSet(tmp_.root(), persist(), kServer, 1);
    ASSERT_TRUE(RunUpdate("", false));
    EXPECT_EQ(BX::BundleManager::Instance()->bundleManifest->BundleVersion, "2.0");
    ExpectConsistent();
}

TEST_F(BXGameUpdaterTest, EveryMalformedAnswerIsServerHotfixConfigOnline) {
    BuildBuiltin(kBuiltin);
    StartServer(kServer);
    const bxdev::UpdateMode modes[] = {bxdev::UpdateMode::NotJson, bxdev::UpdateMode::NoData,
                                       bxdev::UpdateMode::BadCdnList, bxdev::UpdateMode::NullMember,
                                       bxdev::UpdateMode::EmptyPath};
    // The test itself must answer each error, because it changes the server's mode between the
    // error and the retry.
    handler_.autoContinue = false;
    server_->SetMode(modes[0]);
    Prepare(server_->updateUrl())->BeginUpdate();
    // Each retry of the query meets the next malformed answer.
    for (size_t i = 0; i < std::size(modes); ++i) {
        ASSERT_TRUE(StepUntil([&] { return handler_.updateErrors.size() == i + 1; })) << i;
        EXPECT_EQ(handler_.updateErrors[i], static_cast<int>(Err::ServerHotfixConfig)) << i;
        // One request for each bad answer: a reply that arrives but makes no sense is not asked
        // for a second time by itself, unlike the two attempts after a timeout.
        EXPECT_EQ(server_->UpdateRequests(), static_cast<int>(i + 1));
        // The mode is changed before Continue is set, or the retry could meet the old answer
        // again. After the last malformed mode, at i = 4, the server goes back to Normal.
        server_->SetMode(i + 1 < std::size(modes) ? modes[i + 1] : bxdev::UpdateMode::Normal);
        BXGameUpdater::Instance()->Continue = true;
    }
    // The server mended its answer: the retry goes on to the end.
    handler_.autoContinue = true;
    ASSERT_TRUE(StepUntil([&] { return handler_.finished > 0; }));
    EXPECT_EQ(handler_.updateErrors.size(), std::size(modes));
    ExpectConsistent();
}

TEST_F(BXGameUpdaterTest, MalformedAnswerOfflineFallsBackSilently) {
    BuildBuiltin(kBuiltin);
    StartServer(kServer);
    server_->SetMode(bxdev::UpdateMode::NullMember);
    // The server offers 2.0, yet offline the bad answer counts as no answer: no error is reported
    // and the built-in 1.0 is used.
    ASSERT_TRUE(RunUpdate(server_->updateUrl(), false));
    EXPECT_TRUE(handler_.updateErrors.empty());
    EXPECT_EQ(BX::BundleManager::Instance()->bundleManifest->BundleVersion, "1.0");
}

TEST_F(BXGameUpdaterTest, BadServerManifestIsServerBundleManifest) {
    BuildBuiltin(kBuiltin);
    bxtest::LocalHttpServer http;
    http.On("/update", bxtest::Reply{200, R"({"data":{"download_url":")" + http.url("/cdn") + R"("}})"});
    // The status is 200, so the transfer itself succeeds and only reading the content can reject
    // it.
    http.On("/cdn/BundleManifest.dat", bxtest::Reply{200, "<html>not a manifest</html>"});
    handler_.autoContinue = false;
    Prepare(http.url("/update"))->BeginUpdate();
    ASSERT_TRUE(StepUntil([&] { return !handler_.updateErrors.empty(); }));
    EXPECT_EQ(handler_.updateErrors[0], static_cast<int>(Err::ServerBundleManifest));
}

// A server manifest cut where a record starts is refused as a manifest that does not
// parse, whichever record it lost, and nothing is downloaded; the whole one, served on
// the last retry, installs.
TEST_F(BXGameUpdaterTest, ServerManifestCutAtEachRecordBoundaryIsRefusedBeforeDownloading) {
    BuildBuiltin(kBuiltin);
    BuildServer(kServer);
    std::string whole = ReadFile(cdn("2.0") / "BundleManifest.dat");
    auto cuts = bxtest::RecordBoundaries(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(whole.data()), whole.size()));
    // Three records give four boundaries. The loop below leaves out the last one, so three cut
    // manifests are served and then the whole one, which is why three errors are expected.
    ASSERT_EQ(cuts.size(), 4u);
    bxtest::LocalHttpServer http;
    http.On("/update", bxtest::Reply{200, R"({"data":{"download_url":")" + http.url("/cdn") + R"("}})"});
    std::vector<bxtest::Reply> manifests;
    for (size_t k = 0; k + 1 < cuts.size(); ++k) manifests.push_back({200, whole.substr(0, cuts[k])});
    manifests.push_back({200, whole});
    // The replies are handed out in turn, one for each request of this path, so every retry meets
    // the next manifest in the list.
    http.On("/cdn/BundleManifest.dat", manifests);
    for (const char* f : {"a.bundle", "b.bundle", "c.csv"}) http.On(std::string("//cdn/") + f, {200, ReadFile(cdn("2.0") / f)});  // base + "/" + "/cdn"

    ASSERT_TRUE(RunUpdate(http.url("/update")));
    EXPECT_EQ(handler_.updateErrors, std::vector<int>(3, static_cast<int>(Err::ServerBundleManifest)));
    auto requests = http.Requests();
    // The initial firstFile is one past the last index and means that no file request was seen.
    // lastManifest keeps moving forward while firstFile is set once, so the comparison below
    // covers all manifest requests.
    size_t lastManifest = 0, firstFile = requests.size();
    for (size_t i = 0; i < requests.size(); ++i) {
        if (requests[i].path == "/cdn/BundleManifest.dat") lastManifest = i;
        else if (requests[i].path != "/update" && firstFile == requests.size()) firstFile = i;
    }
    EXPECT_LT(lastManifest, firstFile) << "a file was fetched under a cut manifest";
    EXPECT_EQ(BX::BundleManager::Instance()->bundleManifest->Count(), 3u);
    ExpectConsistent();
}

TEST_F(BXGameUpdaterTest, ServerManifestWithUnsafeNamesIsRefused) {
    BuildBuiltin(kBuiltin);
    BundleManifest evil;
    evil.BundleVersion = "9.0";
    // The name leads two folders up from where the file would be stored. The refusal has to come
    // from the updater when it reads the manifest, before any file is requested.
    evil.SetBundleData(std::make_shared<BundleData>("../../evil.csv", "evil.csv", "1", "2", 1, BundleLocation::Server,
                                                    std::vector<std::string>{}));
    auto bytes = BundleManifest::Encode(evil);
    bxtest::LocalHttpServer http;
    http.On("/update", bxtest::Reply{200, R"({"data":{"download_url":")" + http.url("/cdn") + R"("}})"});
    http.On("/cdn/BundleManifest.dat", bxtest::Reply{200, std::string(bytes.begin(), bytes.end())});
    handler_.autoContinue = false;
    engine::LogCapture log;
    Prepare(http.url("/update"))->BeginUpdate();
    ASSERT_TRUE(StepUntil([&] { return !handler_.updateErrors.empty(); }));
    EXPECT_EQ(handler_.updateErrors[0], static_cast<int>(Err::ServerBundleManifest));
    // The log must name the offending record, so that a bad set can be traced to its entry.
    EXPECT_TRUE(log.ContainsFragment("../../evil.csv"));
    EXPECT_EQ(http.Count("/cdn/evil.csv"), 0u);
}

// A record depending on a name without a record reads fine but can never be saved: the
// manifest is refused before anything is fetched or installed.
TEST_F(BXGameUpdaterTest, ServerManifestThatCannotBeSavedIsRefusedBeforeDownloading) {
    BuildBuiltin(kBuiltin);
    // The bytes are put together by hand, since saving is the very step that such a manifest
    // cannot pass.
    std::string bytes = "BXAB";
    // Writes one length byte and then the characters, with no terminator.
    auto str = [&](const std::string& t) {
        bytes.push_back(static_cast<char>(t.size()));
        bytes += t;
    };
    // Writes four bytes, lowest first: 3 becomes 03 00 00 00.
    auto i32 = [&](int32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xff));
    };
    str("9.0");
    // Two names follow, x.csv at index 0 and ghost.bundle at index 1. The dependency at the end
    // refers to the second by its index.
    i32(2);
    str("x.csv");
    str("ghost.bundle");  // in the name table, no record of its own
    i32(0);
    str("1");
    str(BX::Util::HashUtil::Get("x"));
    // A 64-bit size, lowest byte first: 01 followed by seven zero bytes.
    for (int i = 0; i < 8; ++i) bytes.push_back(i == 0 ? 1 : 0);  // FileSize 1
    i32(3);
    str("x.csv");
    i32(1);
    i32(1);  // depends on "ghost.bundle"
    // Shows first that the bytes can be read and that index 1 resolves to the name, so the refusal
    // further down cannot be due to a slip in the hand-made format.
    auto parsed = BundleManifest::CreateFromMemory(std::span<const uint8_t>(
        reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    ASSERT_NE(parsed, nullptr);
    ASSERT_EQ(parsed->GetBundleData("x.csv")->Dependencies, std::vector<std::string>{"ghost.bundle"});

    bxtest::LocalHttpServer http;
    http.On("/update", bxtest::Reply{200, R"({"data":{"download_url":")" + http.url("/cdn") + R"("}})"});
    http.On("/cdn/BundleManifest.dat", bxtest::Reply{200, bytes});
    handler_.autoContinue = false;
    engine::LogCapture log;
    Prepare(http.url("/update"))->BeginUpdate();
    auto downloading = [&] {
        return std::find(handler_.calls.begin(), handler_.calls.end(), "BeginDownloadBundles") != handler_.calls.end();
    };
    // The wait also ends when a download begins, so a manifest taken by mistake is caught at once
    // by the next check instead of running into the limit.
    ASSERT_TRUE(StepUntil([&] { return !handler_.updateErrors.empty() || downloading(); }));
    EXPECT_FALSE(downloading());
    EXPECT_EQ(handler_.updateErrors, std::vector<int>{static_cast<int>(Err::ServerBundleManifest)});
    // The name without a record of its own already refuses it as cut short.
    EXPECT_TRUE(log.ContainsFragment("(\"ghost.bundle\") has no record"));
}

TEST_F(BXGameUpdaterTest, ForceUpdateOnlineStopsForGood) {
    BuildBuiltin(kBuiltin);
    StartServer(kServer);
    server_->SetForce("https://store.example.com/app", "Please update");
    // False is the expected result: the update does not reach its finish within the wait. Online,
    // the force notice is the last thing that happens.
    ASSERT_FALSE(RunUpdate(server_->updateUrl(), true, 1500));
    EXPECT_EQ(handler_.calls, std::vector<std::string>{"ApplicationForceUpdate"});
    EXPECT_EQ(handler_.forceUrl, "https://store.example.com/app");
    EXPECT_EQ(handler_.forceMessage, "Please update");
    // The stop comes before the server's manifest is even asked for.
    EXPECT_EQ(server_->Count("BundleManifest.dat"), 0);
}

TEST_F(BXGameUpdaterTest, ForceUpdateOfflineIsOnlyANotice) {
    BuildBuiltin(kBuiltin);
    StartServer(kServer);
    server_->SetForce("https://store.example.com/app", "");
    ASSERT_TRUE(RunUpdate(server_->updateUrl(), false));
    // No download callback stands between the two, although the server offers 2.0: offline, the
    // notice is followed directly by the finish.
    EXPECT_EQ(handler_.calls, (std::vector<std::string>{"ApplicationUpdate", "FinishUpdate"}));
}

TEST_F(BXGameUpdaterTest, ServerCommandIsRelayedAndTheUpdateGoesOn) {
    BuildBuiltin(kBuiltin);
    bxdev::Options o;
    o.command = "reset_cache";
    StartServer(kServer, o);
    ASSERT_TRUE(RunUpdate(server_->updateUrl()));
    EXPECT_EQ(handler_.command, "reset_cache");
    // The command comes with the update answer, so it is passed on ahead of the download
    // callbacks.
    EXPECT_EQ(handler_.calls.front(), "ServerCommand");
    EXPECT_EQ(handler_.finished, 1);
}

TEST_F(BXGameUpdaterTest, AMissingStagedFileIsAnInstallErrorAndIsFetchedAgain) {
    BuildBuiltin(kBuiltin);
    StartServer(kServer);
    struct Deleter : RecordingHandler {
        fs::path staged;
        bool done = false;
        void OnFinishDownloadBundles() override {
            RecordingHandler::OnFinishDownloadBundles();
            // This callback runs after the downloads are complete and before the install starts,
            // which is the moment when a staged file can vanish unnoticed. The done flag limits it
            // to the first round; otherwise the repeated download would lose its file again.
            if (!done) fs::remove(staged);
            done = true;
        }
    } h;
    h.staged = staging() / "c.csv";
    engine::LogCapture log;
    auto* u = Prepare(server_->updateUrl());
    u->UpdateHandler = &h;
    u->BeginUpdate();
    ASSERT_TRUE(StepUntil([&] { return h.finished > 0; }));
    EXPECT_EQ(h.updateErrors, std::vector<int>{static_cast<int>(Err::MoveBundle)});
    EXPECT_TRUE(log.Contains("[BXGameUpdater] Downloaded bundle doesn't exist: " + (staging() / "c.csv").string()));
    // Fetched once in the first round and once more after the install error.
    EXPECT_EQ(server_->Count("c.csv"), 2);
    ExpectConsistent();
}

// The device as a kill in the middle of an install from 2.0 to 2.1 leaves it: the 2.0
// manifest saved, the 2.1 set pending, a.bundle of 2.1 moved in, c.csv of 2.1 still
// staged (or lost).
class PendingInstallTest : public BXGameUpdaterTest {
protected:
    // Changes a.bundle and c.csv against 2.0 and leaves b.bundle alone, so an install from 2.0 to
    // 2.1 moves two files.
    SetSpec next() const {
        SetSpec s = kServer;
        s.version = "2.1";
        s.bundles["a.bundle"] = {{"a.txt", "newer a"}};
        s.raw["c.csv"] = "21";
        return s;
    }
    // With stagedLost set, the 2.1 version of c.csv is in neither folder and only the 2.0 copy is
    // installed, so it cannot be completed without a server.
    void KilledMidInstall(bool stagedLost) {
        BuildBuiltin(kBuiltin);
        BuildServer(kServer);
        BuildServer(next());
        fs::create_directories(persist());
        fs::create_directories(staging());
        // The whole 2.0 set goes in first, its manifest included. a.bundle is then overwritten
        // below, which needs overwrite_existing because copy_file fails on an existing target by
        // default.
        for (auto& e : fs::directory_iterator(cdn("2.0"))) fs::copy_file(e.path(), persist() / e.path().filename());
        // The new manifest lies beside the saved one under its own name, so at the next start both
        // the old state and the intended one can be read.
        fs::copy_file(cdn("2.1") / "BundleManifest.dat", persist() / "BundleManifest.pending");
        fs::copy_file(cdn("2.1") / "a.bundle", persist() / "a.bundle", fs::copy_options::overwrite_existing);
        if (!stagedLost) fs::copy_file(cdn("2.1") / "c.csv", staging() / "c.csv");
    }
};

TEST_F(PendingInstallTest, IsCompletedFromTheStagedFilesBeforeTheServerIsAsked) {
    KilledMidInstall(false);
    StartServer(kServer);  // the server went back to 2.0 meanwhile
    engine::LogCapture log;
    ASSERT_TRUE(RunUpdate(server_->updateUrl()));
    // a.bundle of 2.1 was already in place and b.bundle did not change, so c.csv is the one file
    // left to move.
    EXPECT_TRUE(log.Contains("[BXGameUpdater] Completed an interrupted install of 2.1: 1 file(s) moved, 0 to fetch again."));
    EXPECT_EQ(BXGameUpdater::Instance()->InstalledFileCount(), 3);  // c.csv completed, then a and c of 2.0
    // 2.1 was completed, so the 2.0 files differ from it and come again: never 2.1
    // files under the 2.0 manifest.
    EXPECT_EQ(server_->Count("a.bundle"), 1);
    EXPECT_EQ(server_->Count("c.csv"), 1);
    EXPECT_EQ(server_->Count("b.bundle"), 0);
    EXPECT_FALSE(fs::exists(persist() / "BundleManifest.pending"));
    EXPECT_EQ(Saved()->BundleVersion, "2.0");
    ExpectConsistent();
}

TEST_F(PendingInstallTest, AFileNeitherInstalledNorStagedIsFetchedAgain) {
    KilledMidInstall(true);
    // The server offers the same 2.1 that was interrupted. The a.bundle moved in before the kill
    // is kept, and only the lost c.csv is requested.
    StartServer(next());
    engine::LogCapture log;
    ASSERT_TRUE(RunUpdate(server_->updateUrl()));
    EXPECT_TRUE(log.Contains("[BXGameUpdater] Completed an interrupted install of 2.1: 0 file(s) moved, 1 to fetch again."));
    EXPECT_EQ(server_->Count("c.csv"), 1);
    EXPECT_EQ(server_->Count("a.bundle"), 0);
    EXPECT_EQ(Saved()->BundleVersion, "2.1");
    ExpectConsistent();
}

TEST_F(PendingInstallTest, OfflineTheCompletedSetIsUsedOnlyWhenWhole) {
    KilledMidInstall(true);
    ASSERT_TRUE(RunUpdate("", false));  // no server: the fall-back choice
    // c.csv of 2.1 is lost: the installed set is not whole, the built-in one goes in force.
    EXPECT_EQ(BX::BundleManager::Instance()->bundleManifest->BundleVersion, "1.0");
    // The pending manifest is cleared even though the set could not be made whole, so it is not
    // taken up again at the next start.
    EXPECT_FALSE(fs::exists(persist() / "BundleManifest.pending"));
    ExpectConsistent();
}

TEST_F(BXGameUpdaterTest, AFailedManifestSaveIsReportedAndRetried) {
    BuildBuiltin(kBuiltin);
    StartServer(kServer);
    // A folder stands where the manifest file has to go. The entry inside keeps it from being
    // empty, so a plain remove does not clear it either.
    fs::create_directories(persist() / "BundleManifest.dat" / "blocker");
    struct Unblock : RecordingHandler {
        fs::path blocker;
        void OnUpdateError(int e) override {
            // Clears the way before the base handler runs, because the base may answer the error
            // and the retry must then find the path free.
            fs::remove_all(blocker);
            RecordingHandler::OnUpdateError(e);
        }
    } h;
    h.blocker = persist() / "BundleManifest.dat";
    engine::LogCapture log;
    auto* u = Prepare(server_->updateUrl());
    u->UpdateHandler = &h;
    u->BeginUpdate();
    ASSERT_TRUE(StepUntil([&] { return h.finished > 0; }));
    EXPECT_EQ(h.updateErrors, std::vector<int>{static_cast<int>(Err::MoveBundle)});
    EXPECT_TRUE(log.ContainsFragment("[BXGameUpdater] Failed to save the bundle manifest: "));
    // After one reported error the retry has written a manifest that can be read back.
    ASSERT_NE(Saved(), nullptr);
    ExpectConsistent();
}

TEST_F(BXGameUpdaterTest, ASecondBeginUpdateIsRefused) {
    BuildBuiltin(kBuiltin);
    StartServer(kServer);
    auto* u = Prepare(server_->updateUrl());
    engine::LogCapture log;
    u->BeginUpdate();
    // The second call comes while the first run is still going. It is logged and dropped, so there
    // is one finish and one update request.
    u->BeginUpdate();
    EXPECT_TRUE(log.ContainsFragment("already running"));
    ASSERT_TRUE(StepUntil([&] { return handler_.finished > 0; }));
    engine_.RunFrames(10);
    EXPECT_EQ(handler_.finished, 1);
    EXPECT_EQ(server_->UpdateRequests(), 1);
}

TEST_F(BXGameUpdaterTest, OfflineBreakUpdateGivesUpDownloadsAndFallsBack) {
    BuildBuiltin(kBuiltin);
    StartServer(kServer);
    server_->SetFault("a.bundle", {bxdev::FaultKind::WrongBytes});
    auto* u = Prepare(server_->updateUrl(), false);
    // Set before the start. Offline with this flag, the update gives up after a single download
    // error instead of fetching again, and falls back to the built-in 1.0.
    u->BreakUpdate = true;
    u->BeginUpdate();
    ASSERT_TRUE(StepUntil([&] { return handler_.finished > 0; }));
    EXPECT_EQ(handler_.downloadErrors, std::vector<int>{1});
    EXPECT_EQ(BX::BundleManager::Instance()->bundleManifest->BundleVersion, "1.0");
    // The file with the wrong bytes must not reach the installed folder.
    EXPECT_FALSE(fs::exists(persist() / "a.bundle"));
    ExpectConsistent();
}

TEST_F(BXGameUpdaterTest, ARelativeStreamingFolderIsRead) {
    BuildBuiltin(kBuiltin);
    // A relative path is resolved against the working directory, which belongs to the whole
    // process. The old one is kept here so that later tests do not run in this test's temporary
    // folder.
    fs::path cwd = fs::current_path();
    fs::current_path(tmp_.root());
    engine_.application().streamingAssetsPath = "streaming";
    // The result is stored instead of asserted on the spot: a failing ASSERT returns from the test
    // at once and would skip the restore on the next line.
    bool ok = RunUpdate("", false);
    fs::current_path(cwd);
    ASSERT_TRUE(ok);
    EXPECT_EQ(BX::BundleManager::Instance()->bundleManifest->BundleVersion, "1.0");
}
