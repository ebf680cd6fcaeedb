// The bundle downloader against the local CDN: addresses, fall-back, pauses and checks.
#include "content/update/BundleDownloader.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "content/files/HashUtil.h"
#include "content/update/BXDownloadHandler.h"
#include "foundation/framedriver/CoroutineManager.h"
#include "tests/content/update/UpdateFixture.h"
#include "tests/support/LocalHttpServer.h"
#include "tools/dev-server/DevServer.h"

using namespace bxupdate;
using BX::Bundle::BundleData;
using BX::Bundle::BundleDataRef;
using Phase = BundleDownloader::DownloadPhase;
using Error = BundleDownloader::ErrorCode;

namespace {

// Accepts connections on 127.0.0.1, reads the request and resets the connection (RST
// instead of an answer).
class ResettingListener {
public:
    // The port stays 0 in the zeroed address, so bind lets the system pick a free one and
    // getsockname reads it back for base(). The socket is already listening when the thread
    // starts, so a client may connect as soon as the constructor returns.
    ResettingListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 16);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] {
            while (!stop_) {
                pollfd p{fd_, POLLIN, 0};
                // Waiting in steps of 20 ms instead of blocking in accept lets the loop see stop_
                // soon, so the join in the destructor cannot hang.
                if (::poll(&p, 1, 20) <= 0) continue;
                int c = ::accept(fd_, nullptr, nullptr);
                if (c < 0) continue;
                char buf[4096];
                pollfd q{c, POLLIN, 0};
                // Waits up to a second for the request and reads it before closing, so the client
                // sees the connection break after it has sent something.
                if (::poll(&q, 1, 1000) > 0) (void)!::read(c, buf, sizeof buf);
                // Linger switched on with a time of 0 makes close send a reset at once instead of
                // the normal orderly end.
                linger l{1, 0};
                ::setsockopt(c, SOL_SOCKET, SO_LINGER, &l, sizeof l);
                ::close(c);
            }
        });
    }
    // The thread uses fd_ until it has ended, so the join has to come before the close.
    ~ResettingListener() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    int fd_ = -1;
    int port_ = 0;
    // Atomic because the destructor sets it on the test's thread while the loop reads it on its
    // own.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Each test gets a folder of version 2.0 with three files, a dev server offering it under two
// hosts, and the downloader set to those hosts in order. Tests push the download forward by
// stepping frames in Until, and use the server's request counts per host to see which base was
// asked.
class BundleDownloaderTest : public UpdateFixture {
protected:
    void SetUp() override {
        UpdateFixture::SetUp();
        BuildServer({"2.0", {{"a.bundle", {{"a.txt", std::string(3000, 'a')}}}, {"b.bundle", {{"b.txt", "bee"}}}},
                     {{"c.csv", "1,2,3"}}});
        // The downloader does not create this folder itself; without it a download pauses with
        // CreateFile, as MissingStagingFolderIsCreateFile shows.
        fs::create_directories(staging());
        bxdev::Options o;
        o.folder = cdn("2.0").string();
        // Two hosts give two base addresses; host 0 is the first base and host 1 the one to fall
        // back to.
        o.cdnHosts = 2;
        server_ = std::make_unique<bxdev::DevServer>(o);
        ASSERT_TRUE(server_->Start());
        auto manifest = BundleManifest::CreateFromFile((cdn("2.0") / "BundleManifest.dat").string());
        ASSERT_NE(manifest, nullptr);
        records_ = manifest->GetAllBundleData();
        ASSERT_EQ(records_.size(), 3u);
        d = BundleDownloader::Instance();
        d->SetURLs({server_->cdnBase(0), server_->cdnBase(1)}, "cdn/bundles");
    }
    void TearDown() override {
        // The routine is stopped before the server goes away, so it is not left running against a
        // closed address. An id of 0 means nothing to stop, which is why tests that stop it
        // themselves set it back to 0.
        if (id_) BX::CoroutineManager::Instance()->StopRoutine(id_);
        server_.reset();
        UpdateFixture::TearDown();
    }
    // Starting runs the routine up to its first wait inside this call, so a state can be checked
    // right after it without a frame.
    void Start(std::vector<BundleDataRef> list) { id_ = BX::CoroutineManager::Instance()->StartRoutine(d->Download(std::move(list))); }
    bool Until(const std::function<bool()>& pred, int ms = 15000) { return StepUntil(pred, ms); }
    std::string Staged(const std::string& name) { return ReadFile(staging() / name); }

    std::unique_ptr<bxdev::DevServer> server_;
    // Shared records: the tests hand these same objects to the downloader, which sets their
    // Location, and a test that changes FileSize changes what the downloader expects. Index 0 is
    // a.bundle.
    std::vector<BundleDataRef> records_;
    BundleDownloader* d = nullptr;
    engine::RoutineId id_ = 0;
};

}  // namespace

TEST_F(BundleDownloaderTest, AddressAndTargetLayout) {
    EXPECT_EQ(d->GetNextDownloadURL(*records_[0]), server_->cdnBase(0) + "/cdn/bundles/a.bundle");
    EXPECT_EQ(BX::Bundle::BundleConstants::GetDownloadBundlePath("a.bundle"), (staging() / "a.bundle").string());
    EXPECT_EQ(d->Phase(), Phase::Prepare);
    EXPECT_TRUE(d->Continue());
    EXPECT_EQ(BundleDownloader::c_BufferSize, 262144);
    EXPECT_EQ(BundleDownloader::SharedBuffer().size(), 262144u);
}

// A file name is one segment of the address: a space or '#' in it still fetches that file.
TEST_F(BundleDownloaderTest, NamesWithSpacesAndHashesAreFetched) {
    // Version 3.0 has no bundles, just two loose files whose names hold characters with a meaning
    // in an address.
    BuildServer({"3.0", {}, {{"my file #1.csv", "one"}, {"50% off.csv", "two"}}});
    server_->SetFolder(cdn("3.0").string());
    auto manifest = BundleManifest::CreateFromFile((cdn("3.0") / "BundleManifest.dat").string());
    ASSERT_NE(manifest, nullptr);
    auto list = manifest->GetAllBundleData();
    ASSERT_EQ(list.size(), 2u);
    // A blank becomes %20 and # becomes %23. An unescaped # would start the fragment, which a
    // client does not send, so the server would be asked for a shorter name. The percent sign in
    // the second file needs the same care.
    EXPECT_EQ(d->GetNextDownloadURL(*manifest->GetBundleData("my file #1.csv")),
              server_->cdnBase(0) + "/cdn/bundles/my%20file%20%231.csv");
    Start(list);
    // Pause also ends the wait, so a failed fetch shows up at the next check instead of after the
    // full 15 seconds.
    ASSERT_TRUE(Until([&] { return d->Phase() == Phase::Done || d->Phase() == Phase::Pause; }));
    EXPECT_EQ(d->Phase(), Phase::Done);
    EXPECT_EQ(Staged("my file #1.csv"), "one");
    EXPECT_EQ(Staged("50% off.csv"), "two");
}

TEST_F(BundleDownloaderTest, EmptyListIsDoneAtOnce) {
    Start({});
    // No frame has been stepped here: with nothing to fetch, the routine reaches Done within the
    // call that starts it.
    EXPECT_EQ(d->Phase(), Phase::Done);
    // An empty list reports a total of 1 byte, not 0, while both progress values read as complete.
    EXPECT_EQ(d->TotalFileSize(), 1);
    EXPECT_EQ(d->CurrentProgress(), 1.0f);
    EXPECT_EQ(d->TotalProgress(), 1.0f);
}

TEST_F(BundleDownloaderTest, DownloadsEveryFileIntoStagingAndChecksIt) {
    Start(records_);
    ASSERT_TRUE(Until([&] { return d->Phase() == Phase::Done; }));
    for (const auto& r : records_) {
        EXPECT_EQ(Staged(r->Name), ReadFile(cdn("2.0") / r->Name)) << r->Name;
        // The record itself is the result: its Location goes from Server to Download once the file
        // has been fetched.
        EXPECT_EQ(r->Location, BundleLocation::Download);
        EXPECT_EQ(server_->Count(r->Name, 0), 1);
    }
    EXPECT_EQ(d->DownloadedSize(), records_[0]->FileSize + records_[1]->FileSize + records_[2]->FileSize);
    // The index counts from 0, so after three files it stands one past the last.
    EXPECT_EQ(d->CurrentFileIndex(), 3);
}

TEST_F(BundleDownloaderTest, A404FallsBackToTheNextBaseAndTheNextFileStartsOnTheFirst) {
    // The values of a fault are its kind, the HTTP status, the host it applies to (-1 for either)
    // and, where given, how often it strikes. This one makes host 0 answer 404 for a.bundle while
    // host 1 stays healthy.
    server_->SetFault("a.bundle", {bxdev::FaultKind::Status, 404, 0});
    engine::LogCapture log;
    Start(records_);
    ASSERT_TRUE(Until([&] { return d->Phase() == Phase::Done; }));
    std::string url0 = server_->cdnBase(0) + "/cdn/bundles/a.bundle";
    EXPECT_TRUE(log.Contains("[BundleDownloader] CDN Error: " + url0 + ", Code: 404."));
    EXPECT_TRUE(log.Contains("FallBack to Next CDN:" + server_->cdnBase(1) + "/cdn/bundles/a.bundle"));
    EXPECT_EQ(server_->Count("a.bundle", 1), 1);
    // Although a.bundle came from host 1, b.bundle is asked from host 0 again: the fall-back lasts
    // for one file.
    EXPECT_EQ(server_->Count("b.bundle", 0), 1);
    EXPECT_EQ(server_->Count("b.bundle", 1), 0);
    EXPECT_EQ(Staged("a.bundle"), ReadFile(cdn("2.0") / "a.bundle"));
}

// An HTTP error status moves to the next base without asking. When the last base has failed as
// well, the downloader pauses, and the acknowledged retry stays on that last base. A network error
// behaves differently: it pauses at once, and its retry moves on or wraps round.
TEST_F(BundleDownloaderTest, EveryBaseFailingPausesWithNetworkAndRetriesOnTheLastBase) {
    server_->SetFault("a.bundle", {bxdev::FaultKind::Status, 500, -1, 2});  // both hosts, once each
    Start(records_);
    ASSERT_TRUE(Until([&] { return d->Phase() == Phase::Pause; }));
    EXPECT_EQ(d->Error(), Error::Network);
    EXPECT_EQ(d->DownloadedSize(), 0);
    EXPECT_EQ(d->CurrentProgress(), 0.0f);
    EXPECT_EQ(d->TotalProgress(), 0.0f);
    engine_.RunFrames(5);
    EXPECT_EQ(d->Phase(), Phase::Pause);  // waits for the owner
    d->SetContinue(true);
    ASSERT_TRUE(Until([&] { return d->Phase() == Phase::Done; }));
    // Host 0 was asked once and failed; host 1 failed once and then served the retry, because the
    // two faults were used up.
    EXPECT_EQ(server_->Count("a.bundle", 0), 1);
    EXPECT_EQ(server_->Count("a.bundle", 1), 2);  // retried on the last base
}

// A network error on the first base pauses there (no automatic switch); the retry the
// owner acknowledges goes to the next base, so a dead or broken CDN never holds the
// update while another one is healthy. Every file starts on the first base again.
TEST_F(BundleDownloaderTest, AfterANetworkErrorTheRetryGoesToTheNextBase) {
    struct Case {
        const char* name;
        bool deadBase;  // the first base fails every file; otherwise one fault on host 0 for a.bundle
        bxdev::FaultKind fault;
    };
    const Case cases[] = {{"refused", true, bxdev::FaultKind::None},
                          {"reset", true, bxdev::FaultKind::None},
                          {"cut", false, bxdev::FaultKind::CloseMidBody},
                          {"stalled", false, bxdev::FaultKind::Stall}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server_->ClearFaults();
        // The cases share one staging folder and one set of records, so files and Location values
        // left by the last case are cleared to give the next one the same start.
        fs::remove_all(staging());
        fs::create_directories(staging());
        for (auto& r : records_) r->Location = BundleLocation::Server;
        // The server's counts go on across the cases, so the checks below compare differences, not
        // totals.
        int before0 = server_->Count("a.bundle", 0), before1 = server_->Count("a.bundle", 1);
        int beforeB = server_->Count("b.bundle", 0);
        std::unique_ptr<ResettingListener> resetter;
        std::string first = server_->cdnBase(0);
        if (std::string(c.name) == "refused") first = "http://127.0.0.1:" + std::to_string(bxtest::ClosedPort());
        // The listener is held by resetter and not by a temporary, so it lives until the end of
        // this case and its thread is joined there.
        if (std::string(c.name) == "reset") first = (resetter = std::make_unique<ResettingListener>())->base();
        if (!c.deadBase) server_->SetFault("a.bundle", {c.fault, 0, 0, 1});
        d->SetURLs({first, server_->cdnBase(1)}, "cdn/bundles");
        // Set in each case, because the downloader is replaced at the end of the loop and the new
        // one has its own value.
        d->stallTimeout = 1.0f;
        engine::LogCapture log;
        Start(records_);
        int pauses = 0;
        // The predicate also plays the owner: it counts a pause and answers it. The count is right
        // only if SetContinue(true) ends the pause before the next call; otherwise one pause would
        // be counted twice.
        ASSERT_TRUE(Until([&] {
            if (d->Phase() == Phase::Pause) {
                EXPECT_EQ(d->Error(), Error::Network);
                EXPECT_EQ(d->CurrentCDNIndex(), 0);  // no switch before the owner's answer
                ++pauses;
                d->SetContinue(true);
            }
            return d->Phase() == Phase::Done;
        }));
        // A dead first base fails for each of the three files, since each starts there again: 3
        // pauses. A single fault on a.bundle gives 1.
        EXPECT_EQ(pauses, c.deadBase ? 3 : 1);
        EXPECT_TRUE(log.Contains("[BundleDownloader] Retry on the next CDN: " + server_->cdnBase(1) + "/cdn/bundles/a.bundle"));
        // The two ways of changing base write different log lines; this one belongs to the
        // automatic switch after an HTTP status and must not appear here.
        EXPECT_FALSE(log.ContainsFragment("FallBack to Next CDN:"));
        EXPECT_EQ(server_->Count("a.bundle", 1) - before1, 1);
        if (!c.deadBase) {
            EXPECT_EQ(server_->Count("a.bundle", 0) - before0, 1);
            EXPECT_EQ(server_->Count("b.bundle", 0) - beforeB, 1);  // the next file is on the first base again
        }
        for (const auto& r : records_) EXPECT_EQ(Staged(r->Name), ReadFile(cdn("2.0") / r->Name)) << r->Name;
        // The routine runs inside the downloader, so it is stopped before the instance is
        // destroyed. The old pointer is dead after that, hence the new Instance call.
        BX::CoroutineManager::Instance()->StopRoutine(id_);
        id_ = 0;
        BundleDownloader::DestroyInstance();
        d = BundleDownloader::Instance();
    }
}

// With the last base failing too, the next retry wraps to the first.
TEST_F(BundleDownloaderTest, TheRetryAfterTheLastBaseWrapsToTheFirst) {
    // One fault for each host, so the first try on either base fails and the second try on host 0
    // goes through.
    server_->SetFault("a.bundle", {bxdev::FaultKind::CloseMidBody, 0, 0, 1});
    server_->SetFault("a.bundle", {bxdev::FaultKind::CloseMidBody, 0, 1, 1});
    Start({records_[0]});
    std::vector<int> pausedOn;
    ASSERT_TRUE(Until([&] {
        if (d->Phase() == Phase::Pause) {
            pausedOn.push_back(d->CurrentCDNIndex());
            d->SetContinue(true);
        }
        return d->Phase() == Phase::Done;
    }));
    // The pauses trace the path: fail on 0, retry on 1, fail on 1, retry on 0 again. That makes
    // two requests to host 0 and one to host 1.
    EXPECT_EQ(pausedOn, (std::vector<int>{0, 1}));
    EXPECT_EQ(server_->Count("a.bundle", 0), 2);
    EXPECT_EQ(server_->Count("a.bundle", 1), 1);
}

// A file that arrives whole but is not the record's (other bytes, or a shorter file sent
// as a complete answer) pauses as a mismatch, is not counted, and comes again from its
// start after Continue.
TEST_F(BundleDownloaderTest, AFileFailingItsCheckPausesAndIsRefetchedFromTheStart) {
    for (auto kind : {bxdev::FaultKind::WrongBytes, bxdev::FaultKind::Truncated}) {
        SCOPED_TRACE(kind == bxdev::FaultKind::WrongBytes ? "wrong bytes" : "truncated");
        server_->ClearFaults();
        // Strikes once, on whichever host is asked first, so the second fetch gets the real file.
        server_->SetFault("a.bundle", {kind, 0, -1, 1});
        int before = server_->Count("a.bundle", 0);
        engine::LogCapture log;
        Start(records_);
        ASSERT_TRUE(Until([&] { return d->Phase() == Phase::Pause; }));
        EXPECT_EQ(d->Error(), Error::CRCMismatch);
        EXPECT_TRUE(log.Contains("[BundleDownloader] Downloaded File CRC Mismatch: a.bundle."));
        uintmax_t expected = static_cast<uintmax_t>(records_[0]->FileSize);
        // The rejected file is still in staging during the pause. Wrong bytes have the record's
        // full size, so the size alone could not reveal them; the truncated answer is half as
        // long.
        EXPECT_EQ(fs::file_size(staging() / "a.bundle"), kind == bxdev::FaultKind::Truncated ? expected / 2 : expected);
        EXPECT_EQ(d->DownloadedSize(), 0);
        EXPECT_EQ(d->FilesDownloaded(), 0);
        d->SetContinue(true);
        ASSERT_TRUE(Until([&] { return d->Phase() == Phase::Done; }));
        EXPECT_EQ(Staged("a.bundle"), ReadFile(cdn("2.0") / "a.bundle"));
        // Both fetches went to host 0: a mismatch neither falls back on its own nor moves the
        // retry to another base, unlike a network error.
        EXPECT_EQ(server_->Count("a.bundle", 0) - before, 2);
        BX::CoroutineManager::Instance()->StopRoutine(id_);
        id_ = 0;
        BundleDownloader::DestroyInstance();
        d = BundleDownloader::Instance();
        // The addresses belong to the instance, so a new one has to be given them again.
        d->SetURLs({server_->cdnBase(0), server_->cdnBase(1)}, "cdn/bundles");
        for (auto& r : records_) r->Location = BundleLocation::Server;
    }
}

// A body longer than the record is cut at the record's size: an error page that is too
// long still moves to the next base, and a file that is too long pauses as a mismatch.
TEST_F(BundleDownloaderTest, BodyLongerThanTheRecordIsNeverWrittenPastItsSize) {
    // The test needs a real file longer than the size it is about to claim, or nothing would be
    // cut.
    ASSERT_GT(records_[0]->FileSize, 100);
    records_[0]->FileSize = 4;  // the 404 text and the file are both longer
    // One run covers both cases: host 0 answers 404 with a text longer than 4 bytes and is left
    // for host 1, which sends the real a.bundle, also too long, and ends in the mismatch.
    server_->SetFault("a.bundle", {bxdev::FaultKind::Status, 404, 0});
    engine::LogCapture log;
    Start({records_[0]});
    ASSERT_TRUE(Until([&] { return d->Phase() == Phase::Pause; }));
    EXPECT_TRUE(log.ContainsFragment("FallBack to Next CDN:"));
    EXPECT_EQ(server_->Count("a.bundle", 1), 1);
    EXPECT_EQ(d->Error(), Error::CRCMismatch);
    EXPECT_TRUE(log.Contains("[BundleDownloader] Downloaded File CRC Mismatch: a.bundle."));
    // The limit holds on disk as well: at most the 4 bytes the record allows were written.
    EXPECT_LE(fs::file_size(staging() / "a.bundle"), 4u);
    EXPECT_EQ(d->DownloadedSize(), 0);
}

// A broken connection must read as Network, not as a mismatch, although the file on disk is
// incomplete in both cases. After Continue the file has to be whole again, not the first part with
// a second copy behind it.
TEST_F(BundleDownloaderTest, ConnectionClosedMidBodyIsANetworkError) {
    server_->SetFault("a.bundle", {bxdev::FaultKind::CloseMidBody, 0, -1, 1});
    Start(records_);
    ASSERT_TRUE(Until([&] { return d->Phase() == Phase::Pause; }));
    EXPECT_EQ(d->Error(), Error::Network);
    d->SetContinue(true);
    ASSERT_TRUE(Until([&] { return d->Phase() == Phase::Done; }));
    EXPECT_EQ(Staged("a.bundle"), ReadFile(cdn("2.0") / "a.bundle"));
}

// No endless wait: a transfer that stops receiving ends as a network error.
TEST_F(BundleDownloaderTest, StalledTransferEndsAsNetworkErrorAfterTheStallTimeout) {
    server_->SetFault("a.bundle", {bxdev::FaultKind::Stall, 0, -1, 1});
    // Shortened so that the stall ends well within the 15 seconds Until waits. The value also
    // appears in the log text checked below.
    d->stallTimeout = 1.0f;
    engine::LogCapture log;
    Start(records_);
    ASSERT_TRUE(Until([&] { return d->Phase() == Phase::Pause; }));
    EXPECT_EQ(d->Error(), Error::Network);
    EXPECT_TRUE(log.ContainsFragment("no data received for 1 s"));
    d->SetContinue(true);
    ASSERT_TRUE(Until([&] { return d->Phase() == Phase::Done; }));
}

TEST_F(BundleDownloaderTest, MissingStagingFolderIsCreateFile) {
    fs::remove_all(staging());
    Start(records_);
    ASSERT_TRUE(Until([&] { return d->Phase() == Phase::Pause; }));
    EXPECT_EQ(d->Error(), Error::CreateFile);
    // No request was made: the missing folder is noticed before the network is used. Once the
    // folder exists, Continue is enough to finish.
    EXPECT_EQ(server_->Count("a.bundle"), 0);
    fs::create_directories(staging());
    d->SetContinue(true);
    ASSERT_TRUE(Until([&] { return d->Phase() == Phase::Done; }));
}

TEST_F(BundleDownloaderTest, UnsafeNamesAreRefusedBeforeAnyPathIsBuilt) {
    // The names cover a parent step, an absolute path, a subfolder, the parent itself, an embedded
    // zero character and a backslash. The zero needs the explicit length 3, or the string would
    // end after x.
    for (std::string bad : std::vector<std::string>{"../evil.bundle", "/abs.bundle", "a/b.bundle", "..", std::string("x\0y", 3), "c\\d"}) {
        // A record carries two names, and the bad one is tried in either place, with a plain one
        // in the other. Six names in two places make twelve runs, each on a new downloader.
        auto r = std::make_shared<BundleData>(bad, "ok.bundle", "x", "y", 3, BundleLocation::Server,
                                              std::vector<std::string>{});
        auto r2 = std::make_shared<BundleData>("ok.bundle", bad, "x", "y", 3, BundleLocation::Server,
                                               std::vector<std::string>{});
        for (auto& rec : {r, r2}) {
            BundleDownloader::DestroyInstance();
            d = BundleDownloader::Instance();
            d->SetURLs({server_->cdnBase(0)}, "cdn/bundles");
            Start({rec});
            ASSERT_TRUE(Until([&] { return d->Phase() == Phase::Pause; }));
            EXPECT_EQ(d->Error(), Error::CreateFile);
            BX::CoroutineManager::Instance()->StopRoutine(id_);
            id_ = 0;
        }
    }
    // Neither disk nor network was touched: no file in the Downloads folder and no request in the
    // server's log.
    EXPECT_FALSE(fs::exists(tmp_.root() / "persist" / "Downloads" / "evil.bundle"));
    EXPECT_TRUE(server_->LogLines().empty());
}

TEST_F(BundleDownloaderTest, ContinueTrueOnlyClearsTheErrorWhenNotPaused) {
    // Nothing has been started, so there is no pause to leave; the calls change just the flag and
    // the error.
    d->SetContinue(false);
    EXPECT_FALSE(d->Continue());
    d->SetContinue(true);
    EXPECT_TRUE(d->Continue());
    EXPECT_EQ(d->Error(), Error::None);
}

TEST_F(BundleDownloaderTest, SixtyFourBitSizes) {
    // Each size is 3221225472, already past a signed 32-bit number. The sum 6442450944 is also
    // past the unsigned limit of 4294967295.
    const int64_t big = int64_t{3} << 30;  // 3 GiB each: the sum does not fit 32 bits
    auto r1 = std::make_shared<BundleData>("x.bundle", "x.bundle", "a", "b", big, BundleLocation::Server,
                                           std::vector<std::string>{});
    auto r2 = std::make_shared<BundleData>("y.bundle", "y.bundle", "a", "b", big, BundleLocation::Server,
                                           std::vector<std::string>{});
    // Only the sizes are read, right after the start and without stepping a frame; TearDown stops
    // the routine.
    Start({r1, r2});
    EXPECT_EQ(d->TotalFileSize(), 2 * big);
    EXPECT_EQ(d->CurrentFileSize(), big);

    // The handler passes data through the buffer it is given. With 16 bytes, a chunk of 1 MiB
    // takes 65536 pieces, and the lengths must still add up.
    std::array<uint8_t, 16> buf{};
    BX::Util::BXDownloadHandler h(buf);
    ASSERT_TRUE(h.OpenStream((tmp_.root() / "h.bin").string(), false));
    h.ReceiveContentLength(uint64_t{5} << 30);
    std::vector<uint8_t> chunk(1 << 20, 7);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(h.Receive(chunk));
    EXPECT_EQ(h.receiveLength(), 3 << 20);
    EXPECT_EQ(h.totalLength(), int64_t{5} << 30);
    // 3 MiB received out of 5 GiB, which is 5120 MiB, gives 3/5120.
    EXPECT_FLOAT_EQ(h.GetProgress(), 3.0f / 5120.0f);
    // A null pointer or a length of 0 is refused with false. The data goes to the file, so there
    // is nothing to hand out as bytes or text.
    EXPECT_FALSE(h.ReceiveData(nullptr, 4));
    EXPECT_FALSE(h.ReceiveData(buf.data(), 0));
    EXPECT_EQ(h.GetData(), nullptr);
    EXPECT_EQ(h.GetText(), "");
    ASSERT_TRUE(h.CloseStream());
    // Closing sets the received length back to 0, but the file keeps its 3 MiB.
    EXPECT_EQ(h.receiveLength(), 0);
    EXPECT_EQ(fs::file_size(tmp_.root() / "h.bin"), 3u << 20);
}

// The overall progress follows the bytes: it rises while a file arrives, never goes
// back (a fetched file reads as whole while it is checked and is counted once), and
// ends at 1.
TEST_F(BundleDownloaderTest, ProgressRisesWhileAFileIsFetchedAndNeverGoesBack) {
    // Slowed down so that a.bundle arrives over several frames; at full speed the file could be
    // complete before a frame ever saw it half done.
    server_->SetFault("a.bundle", {bxdev::FaultKind::Slow, 0, -1, 1, 6000});
    Start(records_);
    float last = 0;
    bool back = false, between = false;
    int checkedFrames = 0;
    // The predicate samples the state on every step, so the flags gather what was seen over the
    // whole run and are judged after it.
    ASSERT_TRUE(Until([&] {
        if (d->Phase() == Phase::Downloading && d->CurrentFileIndex() == 0 && d->Transferring())
            between = between || (d->CurrentProgress() > 0.0f && d->CurrentProgress() < 1.0f && d->TotalProgress() > 0.0f);
        if (d->Phase() == Phase::Downloading && !d->Transferring()) {
            EXPECT_EQ(d->CurrentProgress(), 1.0f);  // checked or counted: whole
            ++checkedFrames;
        }
        float total = d->TotalProgress();
        // The small margin keeps float rounding from counting as a step back.
        back = back || total + 1e-6f < last;
        last = total;
        return d->Phase() == Phase::Done;
    }));
    EXPECT_TRUE(between);
    EXPECT_FALSE(back);
    // Proves that the check inside the predicate ran at all; without such a frame it would pass
    // unseen.
    EXPECT_GT(checkedFrames, 0);
    EXPECT_EQ(last, 1.0f);
    EXPECT_EQ(d->FilesDownloaded(), 3);
}

// The handler hashes what it writes: the digest equals a read of the file; without an
// announced length the record's size gives the progress; a failed close leaves no digest.
TEST_F(BundleDownloaderTest, TheHandlerHashesWhatItWrites) {
    std::array<uint8_t, 1024> buf{};
    BX::Util::BXDownloadHandler h(buf);
    std::string path = (tmp_.root() / "hashed.bin").string();
    // No content length is announced here, so this limit is the base for the progress: 2500 of
    // 10000 bytes give 0.25.
    h.maxLength = 10000;
    ASSERT_TRUE(h.OpenStream(path, false));
    EXPECT_EQ(h.writtenHash(), "");
    std::vector<uint8_t> chunk(2500);
    for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<uint8_t>(i * 7);
    // 2500 bytes pass through the 1024-byte buffer as 1024, 1024 and 452, so the hash has to carry
    // on across pieces and also across the second Receive.
    ASSERT_TRUE(h.Receive(chunk));  // in pieces of the 1 KiB buffer
    EXPECT_FLOAT_EQ(h.GetProgress(), 0.25f);
    ASSERT_TRUE(h.Receive(chunk));
    ASSERT_TRUE(h.CloseStream());
    EXPECT_EQ(h.writtenHash(), BX::Util::HashUtil::GetFileHash(path, 0));
    ASSERT_TRUE(h.OpenStream(path, false));
    // Opening again drops the old digest, so it cannot be taken for that of the file now being
    // written.
    EXPECT_EQ(h.writtenHash(), "");
}

// TLS peers are verified: a CDN with a self-signed certificate is a network error, and
// nothing it sends is counted.
TEST_F(BundleDownloaderTest, TlsVerificationStaysOn) {
    std::string key = (tmp_.root() / "key.pem").string(), cert = (tmp_.root() / "cert.pem").string();
    std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -keyout '" + key + "' -out '" + cert +
                      "' -days 1 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 > /dev/null 2>&1";
    // The certificate is made by the openssl program; where that fails, the test is skipped, not
    // failed.
    if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "no openssl to make a certificate";
    httplib::SSLServer tls(cert.c_str(), key.c_str());
    ASSERT_TRUE(tls.is_valid());
    std::string body = ReadFile(cdn("2.0") / "a.bundle");
    // Counted in the handler, which runs on the server's threads, and read after stop and join
    // have ended them.
    int hits = 0;
    tls.Get(".*", [&](const httplib::Request&, httplib::Response& res) {
        ++hits;
        res.set_content(body, "application/octet-stream");
    });
    int port = tls.bind_to_any_port("127.0.0.1");
    std::thread t([&] { tls.listen_after_bind(); });
    // Gives the server up to about 5 seconds to come up, so that the download meets a running TLS
    // server and not one still starting.
    for (int i = 0; i < 5000 && !tls.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    d->SetURLs({"https://127.0.0.1:" + std::to_string(port)}, "cdn/bundles");
    engine::LogCapture log;
    Start({records_[0]});
    // The result is kept and asserted after the join. An ASSERT here would leave the function with
    // the thread still joinable, and destroying such a thread ends the whole process.
    bool paused = Until([&] { return d->Phase() == Phase::Pause; });
    tls.stop();
    t.join();
    ASSERT_TRUE(paused);
    EXPECT_EQ(d->Error(), Error::Network);
    // The certificate is refused during the handshake, before a request is sent, so the handler is
    // never reached.
    EXPECT_EQ(hits, 0);
    EXPECT_EQ(d->DownloadedSize(), 0);
    EXPECT_TRUE(log.ContainsFragment("[BundleDownloader] WebRequest Error: a.bundle, Message: "));
}

TEST_F(BundleDownloaderTest, NoBaseIsANetworkErrorNotALocalFile) {
    // Replaces the two bases from SetUp with none. The staging folder exists, so the error has to
    // come from the missing address and reads as Network.
    d->SetURLs({}, "cdn/bundles");
    Start({records_[0]});
    ASSERT_TRUE(Until([&] { return d->Phase() == Phase::Pause; }));
    EXPECT_EQ(d->Error(), Error::Network);
}
