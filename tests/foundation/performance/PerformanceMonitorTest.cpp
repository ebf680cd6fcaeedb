// The performance report against a real HTTP server on 127.0.0.1: the form's fields in
// order with the form content type, 60 s of scaled time apart, and the silent cases.
#include "foundation/performance/PerformanceMonitor.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <string>
#include <utility>
#include <vector>

#include "foundation/config/GameConfig.h"
#include "foundation/framedriver/YieldHelper.h"
#include "foundation/performance/MemoryReport.h"
#include "platform/engine/DeviceInfo.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "tests/support/LocalHttpServer.h"

using BX::PerformanceMonitor;
using bxtest::Reply;

namespace {

class FixedMemory : public BX::Performance::IMemoryReport {
public:
    int64_t ReservedBytes() override { return 1 << 20; }
    int64_t AllocatedBytes() override { return 123456789; }
    int64_t ManagedHeapBytes() override { return 4242; }
};

// The form's pairs in the order they were sent, decoded.
std::vector<std::pair<std::string, std::string>> FormPairs(const std::string& body) {
    std::vector<std::pair<std::string, std::string>> out;
    size_t pos = 0;
    while (pos <= body.size()) {
        size_t amp = body.find('&', pos);
        if (amp == std::string::npos) amp = body.size();
        const std::string pair = body.substr(pos, amp - pos);
        const size_t eq = pair.find('=');
        out.emplace_back(httplib::detail::decode_url(pair.substr(0, eq), false),
                         eq == std::string::npos ? "" : httplib::detail::decode_url(pair.substr(eq + 1), false));
        pos = amp + 1;
    }
    return out;
}

std::vector<std::string> Keys(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::vector<std::string> keys;
    for (const auto& p : pairs) keys.push_back(p.first);
    return keys;
}

std::string Value(const std::vector<std::pair<std::string, std::string>>& pairs, const std::string& key) {
    for (const auto& p : pairs)
        if (p.first == key) return p.second;
    return "<missing>";
}

class PerformanceMonitorTest : public ::testing::Test {
protected:
    engine::Engine eng;
    bxtest::LocalHttpServer server;

    void SetUp() override {
        engine::Resources::Clear();
        BX::Yield::YieldHelper::Clear();
        engine::Resources::RegisterText("Configuration", R"({"gitVersion":"g-77","CHANNEL":"store é"})");
        BX::Conf::GameConfig::Load();
        BX::Performance::SetMemoryReport(std::make_shared<FixedMemory>());
        engine::DeviceInfo info;
        info.deviceModel = "Model X&Y";
        info.operatingSystem = "Android OS 13 / API-33";
        info.graphicsDeviceName = "Mali-G78";
        info.deviceUniqueIdentifier = "id-1";
        engine::DeviceInfo::Set(info);
        server.On("/report", Reply{200, "ok"});
    }
    void TearDown() override {
        PerformanceMonitor::DestroyInstance();
        BX::Performance::SetMemoryReport(nullptr);
        engine::DeviceInfo::Set(engine::DeviceInfo{});
        engine::Resources::Clear();
        BX::Yield::YieldHelper::Clear();
        server.Stop();
    }

    // A monitor whose first report reached a server that never answers; null (a failed
    // expectation) when it did not arrive.
    PerformanceMonitor* FirstUploadHangs() {
        server.On("/report", Reply{200, "late", "text/plain", 0, true});
        PerformanceMonitor* mon = PerformanceMonitor::Instance();
        mon->SetURL(server.url("/report"));
        RunUntilScaled(61.0, 0.5f);
        const bool arrived = bxtest::StepUntil(eng, [&] { return server.Count("/report") == 1; });
        EXPECT_TRUE(arrived);
        return arrived ? mon : nullptr;
    }

    struct Seen {
        std::vector<double> arrived;  // scaled time of the frame a request was first seen
        std::vector<double> ended;    // scaled time of the frame an upload ended
    };
    // Steps frames of dt unscaled seconds until scaled time reaches `until`, letting the
    // network work between frames.
    Seen RunUntilScaled(double until, float dt) {
        Seen seen;
        size_t known = server.Count("/report");
        PerformanceMonitor* mon = PerformanceMonitor::Existing();
        int ended = mon ? mon->ReportsSent() : 0;
        while (engine::Time::time() < until) {
            engine::WebRequest::WaitForActivity(2);
            eng.Step(dt);
            const size_t now = server.Count("/report");
            for (; known < now; ++known) seen.arrived.push_back(engine::Time::time());
            mon = PerformanceMonitor::Existing();
            for (; mon && ended < mon->ReportsSent(); ++ended) seen.ended.push_back(engine::Time::time());
        }
        return seen;
    }
};

}  // namespace

TEST_F(PerformanceMonitorTest, PostsTheElevenFieldsInOrderEverySixtyScaledSeconds) {
    engine::Time::SetTimeScale(2.0f);
    PerformanceMonitor* mon = PerformanceMonitor::Instance();
    mon->SetURL(server.url("/report"));
    mon->SetVersion("overwritten at the start");
    mon->SetChannel("overwritten too");
    mon->SetIdentify("and this");

    const Seen seen = RunUntilScaled(190.0, 0.25f);  // 0.5 s of scaled time a frame
    ASSERT_EQ(seen.arrived.size(), 3u);
    ASSERT_GE(seen.ended.size(), 2u);
    // The first wait starts with the component (the first frame, at 0.5); each next one
    // when the upload before it ended. A request reaches the server within a few frames.
    EXPECT_GE(seen.arrived[0], 60.5);
    EXPECT_LE(seen.arrived[0], 62.5);
    for (size_t i = 1; i < seen.arrived.size(); ++i) {
        EXPECT_GE(seen.arrived[i] - seen.ended[i - 1], 60.0);
        EXPECT_LE(seen.arrived[i] - seen.ended[i - 1], 62.0);
        EXPECT_GE(seen.arrived[i] - seen.arrived[i - 1], 60.0);
    }

    const std::vector<bxtest::RecordedRequest> reqs = server.Requests();
    ASSERT_EQ(reqs.size(), 3u);
    for (const auto& r : reqs) {
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.Header("Content-Type"), "application/x-www-form-urlencoded");
    }
    const auto pairs = FormPairs(reqs[0].body);
    EXPECT_EQ(Keys(pairs), (std::vector<std::string>{"codename", "version", "deviceModel", "operatingSystem",
                                                     "graphicsDeviceName", "idenfity", "time", "fps", "memory",
                                                     "mono", "channel"}));
    EXPECT_EQ(Value(pairs, "codename"), PerformanceMonitor::kProductName);
    EXPECT_EQ(Value(pairs, "version"), "g-77");
    EXPECT_EQ(Value(pairs, "channel"), "store é");
    EXPECT_EQ(Value(pairs, "deviceModel"), "Model X&Y");
    EXPECT_EQ(Value(pairs, "operatingSystem"), "Android OS 13 / API-33");
    EXPECT_EQ(Value(pairs, "graphicsDeviceName"), "Mali-G78");
    EXPECT_EQ(Value(pairs, "idenfity"), "id-1");
    EXPECT_EQ(Value(pairs, "time"), "1");  // 30 s of real time: one minute, rounded up
    // Frames of 0.25 s of real time, smoothed from 1/60: close to 4, as the shortest
    // text that reads back as the float.
    const std::string fps = Value(pairs, "fps");
    EXPECT_NEAR(std::stof(fps), 4.0f, 1e-3f) << fps;
    EXPECT_EQ(fps.find_first_of("eE"), std::string::npos) << fps;
    EXPECT_EQ(Value(pairs, "memory"), "123456789");
    EXPECT_EQ(Value(pairs, "mono"), "4242");
    // The raw body escapes as RFC 3986 data: the blank, the ampersand, the é.
    EXPECT_NE(reqs[0].body.find("deviceModel=Model%20X%26Y&"), std::string::npos) << reqs[0].body;
    EXPECT_NE(reqs[0].body.find("&channel=store%20%C3%A9"), std::string::npos) << reqs[0].body;
    EXPECT_EQ(Value(FormPairs(reqs[1].body), "time"), "2");  // a little over 60 s of real time
    EXPECT_GE(mon->ReportsSent(), 2);
}

TEST_F(PerformanceMonitorTest, ACodeNameSetBeforeTheStartIsKept) {
    PerformanceMonitor* mon = PerformanceMonitor::Instance();
    mon->SetCodeName("shop-cn");
    mon->SetURL(server.url("/report"));
    RunUntilScaled(61.0, 0.5f);
    ASSERT_TRUE(bxtest::StepUntil(eng, [&] { return server.Count("/report") == 1; }));
    EXPECT_EQ(Value(FormPairs(server.Requests()[0].body), "codename"), "shop-cn");
}

TEST_F(PerformanceMonitorTest, AnAddressSetAfterTheStartMeansSilence) {
    PerformanceMonitor* mon = PerformanceMonitor::Instance();
    eng.Step(0.5f);  // the component starts without an address
    mon->SetURL(server.url("/report"));
    RunUntilScaled(200.0, 1.0f);
    EXPECT_EQ(server.Count("/report"), 0u);
    EXPECT_EQ(mon->ReportsSent(), 0);
}

TEST_F(PerformanceMonitorTest, NoAddressMeansSilence) {
    PerformanceMonitor* mon = PerformanceMonitor::Instance();
    RunUntilScaled(200.0, 1.0f);
    EXPECT_EQ(server.Count("/report"), 0u);
    EXPECT_EQ(mon->ReportsSent(), 0);
}

TEST_F(PerformanceMonitorTest, FailedUploadsAreIgnoredAndTheReportsGoOn) {
    server.On("/report", std::vector<Reply>{Reply{500, "broken"}, Reply{200, ""}, Reply{404, "gone"}});
    PerformanceMonitor* mon = PerformanceMonitor::Instance();
    mon->SetURL(server.url("/report"));
    engine::LogCapture cap;
    RunUntilScaled(170.0, 0.5f);
    ASSERT_TRUE(bxtest::StepUntil(eng, [&] { return mon->ReportsSent() == 3; }, 0.5f));
    EXPECT_EQ(server.Count("/report"), 3u);
    EXPECT_TRUE(cap.Errors().empty());
}

TEST_F(PerformanceMonitorTest, ARefusedConnectionIsIgnoredToo) {
    PerformanceMonitor* mon = PerformanceMonitor::Instance();
    mon->SetURL("http://127.0.0.1:" + std::to_string(bxtest::ClosedPort()) + "/report");
    ASSERT_TRUE(bxtest::StepUntil(eng, [&] { return mon->ReportsSent() == 2; }, 0.5f));
}

TEST_F(PerformanceMonitorTest, TheRateIsSmoothedOverUnscaledFrames) {
    PerformanceMonitor* mon = PerformanceMonitor::Instance();
    EXPECT_EQ(mon->FPS(), 0.0f);  // before any frame update
    engine::Time::SetTimeScale(0.5f);  // unscaled durations count
    eng.Step(1.0f / 30.0f);
    // deltaTime = 1/60 + (1/30 - 1/60) * 0.1
    EXPECT_NEAR(mon->FPS(), 1.0f / (1.0f / 60.0f + (1.0f / 60.0f) * 0.1f), 1e-3);
    for (int i = 0; i < 200; ++i) eng.Step(1.0f / 30.0f);
    EXPECT_NEAR(mon->FPS(), 30.0f, 1e-2);
}

TEST_F(PerformanceMonitorTest, DestroyInstanceEndsTheReports) {
    PerformanceMonitor* mon = PerformanceMonitor::Instance();
    mon->SetURL(server.url("/report"));
    RunUntilScaled(30.0, 0.5f);
    PerformanceMonitor::DestroyInstance();
    RunUntilScaled(130.0, 0.5f);
    EXPECT_EQ(server.Count("/report"), 0u);
}

// A server that takes the report and never answers: the upload is given up after its
// time-out and the next report follows 60 s later, instead of the reports ending there.
TEST_F(PerformanceMonitorTest, AnUploadThatNeverEndsIsAbortedAfterItsTimeOut) {
    PerformanceMonitor* mon = FirstUploadHangs();
    ASSERT_NE(mon, nullptr);
    const double sent = engine::Time::unscaledTime();
    RunUntilScaled(engine::Time::time() + PerformanceMonitor::kUploadTimeout - 1.0, 0.5f);
    EXPECT_EQ(mon->ReportsSent(), 0) << "still waiting within the time-out";
    EXPECT_EQ(engine::WebRequest::RunningCount(), 1u);
    RunUntilScaled(engine::Time::time() + 2.0, 0.5f);
    EXPECT_EQ(mon->ReportsSent(), 1) << "given up after " << engine::Time::unscaledTime() - sent << " s";
    EXPECT_EQ(engine::WebRequest::RunningCount(), 0u);
    RunUntilScaled(engine::Time::time() + PerformanceMonitor::kReportInterval + 1.0, 0.5f);
    ASSERT_TRUE(bxtest::StepUntil(eng, [&] { return server.Count("/report") == 2; }));
}

TEST_F(PerformanceMonitorTest, DestroyedWhileAnUploadHangsTheRequestIsAborted) {
    PerformanceMonitor* mon = FirstUploadHangs();
    ASSERT_NE(mon, nullptr);
    EXPECT_EQ(engine::WebRequest::RunningCount(), 1u);
    EXPECT_EQ(mon->ReportsSent(), 0);
    PerformanceMonitor::DestroyInstance();
    EXPECT_EQ(engine::WebRequest::RunningCount(), 0u);
    eng.RunFrames(3);
}
