/*
 * Drives whole requests through their retry, time-out and fallback rules against HTTP servers run
 * by the test. Send runs as a coroutine on a component, and nothing advances after its start until
 * the test steps engine frames. The outcome is read from three places: the request's Data and url,
 * the hits counted by the servers, and the table of fallback hosts. That table and its marks are
 * static and shared by all requests, so the fixture resets them before each test.
 */
#include "content/http/NetworkRequest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/http/NetworkRequestGet.h"
#include "content/http/NetworkRequestPost.h"
#include "content/http/NetworkUtil.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "tests/support/LocalHttpServer.h"

using BX::Network::NetworkRequest;
using BX::Network::NetworkRequestGet;
using BX::Network::NetworkRequestPost;
using bxtest::Reply;

namespace {

class Host : public engine::Component {};

// The marker keeps "no answer" apart from an empty body in comparisons and failure messages.
std::string Text(const std::optional<std::vector<uint8_t>>& v) {
    return v ? std::string(v->begin(), v->end()) : "<null>";
}

class NetworkRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The table and the marks outlive a single test, so one left over would send the next
        // test's requests to another host.
        NetworkRequest::SetFallbackURLs();
        host_ = engine::SceneObject::Create("host")->AddComponent<Host>();
    }

    // Starts req.Send() nested in a routine of the host; `ended` turns true when it ends.
    void Start(NetworkRequest& req) {
        ended_ = false;
        // The lambda captures nothing on purpose. It is a temporary that dies with this statement,
        // while parameters are copied into the coroutine's frame and stay valid across frames.
        // Only the pointers are copied, so the request must outlive the routine.
        host_->StartCoroutine([](NetworkRequest* r, bool* ended) -> engine::Routine {
            // Yielding the inner routine holds this one back until Send has finished, so the flag
            // marks the end of all attempts.
            co_yield r->Send();
            *ended = true;
        }(&req, &ended_));
    }

    // Runs a whole Send, stepping frames of dt.
    bool Run(NetworkRequest& req, float dt = 1.0f / 30.0f) {
        Start(req);
        return bxtest::StepUntil(engine_, [&] { return ended_; }, dt);
    }

    engine::Engine engine_;
    Host* host_ = nullptr;
    bool ended_ = false;
};

}  // namespace

TEST_F(NetworkRequestTest, NoAttemptsMeansNoRequest) {
    bxtest::LocalHttpServer server;
    server.On("/a", Reply{200, "x"});
    // The number after the address is the total of attempts on the starting host, not of extra
    // tries after a first one. With 0 nothing is sent at all.
    NetworkRequestGet req(server.url("/a"), 0, 5);
    Start(req);
    EXPECT_TRUE(ended_);  // ended inside the start call
    // A few frames give a request started by mistake the chance to show up in the counts.
    engine_.RunFrames(3);
    EXPECT_FALSE(req.Data.has_value());
    EXPECT_EQ(server.Requests().size(), 0u);
}

TEST_F(NetworkRequestTest, FirstGoodAnswerEndsTheRoutine) {
    bxtest::LocalHttpServer server;
    server.On("/a", Reply{200, "payload"});
    NetworkRequestGet req(server.url("/a?v=1"), 3, 5);
    ASSERT_TRUE(Run(req));
    EXPECT_EQ(Text(req.Data), "payload");
    EXPECT_EQ(server.Count("/a"), 1u);
    EXPECT_EQ(req.url, server.url("/a?v=1"));
    EXPECT_EQ(engine::WebRequest::RunningCount(), 0u);
}

// Sequence 1: retries on the own host, an empty 200 and a 404 with a body both failing.
TEST_F(NetworkRequestTest, EmptyBodiesAndErrorStatusesAreRetried) {
    bxtest::LocalHttpServer server;
    // The replies are handed out one per attempt, so four attempts are just enough to reach the
    // good one. No fallback is set, which keeps all of them on this server.
    server.On("/a", std::vector<Reply>{{200, ""}, {404, "not found page"}, {500, "oops"}, {200, "third time"}});
    NetworkRequestGet req(server.url("/a"), 4, 5);
    ASSERT_TRUE(Run(req));
    EXPECT_EQ(Text(req.Data), "third time");
    EXPECT_EQ(server.Count("/a"), 4u);

    server.On("/b", std::vector<Reply>{{200, ""}, {404, "body"}});
    NetworkRequestGet failing(server.url("/b"), 2, 5);
    engine::LogCapture cap;
    ASSERT_TRUE(Run(failing));
    EXPECT_FALSE(failing.Data.has_value());
    EXPECT_EQ(server.Count("/b"), 2u);
    EXPECT_TRUE(cap.Errors().empty());  // failures are the caller's to tell, by Data
}

// Sequence 2: own host exhausted, then the base is marked and one attempt goes to B.
TEST_F(NetworkRequestTest, ExhaustedHostMovesToItsFallbackForOneAttempt) {
    bxtest::LocalHttpServer own, b;
    own.On("/path", Reply{500, "down"});
    b.On("/path", Reply{503, "also down"});
    // The key is the address text before the path, port included, exactly as SplitHostBase cuts
    // it. The value lists the replacement hosts in order of use.
    NetworkRequest::SetFallbackURLs({{own.base(), {b.base()}}});
    NetworkRequestGet req(own.url("/path?q=1#f"), 2, 5);
    ASSERT_TRUE(Run(req));
    EXPECT_FALSE(req.Data.has_value());
    EXPECT_EQ(own.Count("/path"), 2u);
    EXPECT_EQ(b.Count("/path"), 1u);
    // The path and query move to the new host unchanged. The fragment is not sent to a server, but
    // it stays in the request's url, as the next check shows.
    EXPECT_EQ(b.Requests().at(0).target, "/path?q=1");
    EXPECT_EQ(req.url, b.base() + "/path?q=1#f");
    // B failed its only attempt and was dropped. The list belongs to the shared table, so later
    // requests find it empty too.
    EXPECT_TRUE(NetworkRequest::FallbackURLs().at(own.base()).empty());
}

TEST_F(NetworkRequestTest, MarkedHostStartsOnItsFallback) {
    bxtest::LocalHttpServer own, b;
    own.On("/m", Reply{500, "down"});
    b.On("/m", Reply{200, "from b"});
    NetworkRequest::SetFallbackURLs({{own.base(), {b.base()}}});
    NetworkRequestGet first(own.url("/m"), 2, 5);
    ASSERT_TRUE(Run(first));
    EXPECT_EQ(Text(first.Data), "from b");
    EXPECT_EQ(own.Count("/m"), 2u);
    // The own host stays marked: the next request goes straight to B.
    NetworkRequestGet second(own.url("/m"), 2, 5);
    ASSERT_TRUE(Run(second));
    EXPECT_EQ(Text(second.Data), "from b");
    EXPECT_EQ(own.Count("/m"), 2u);
    EXPECT_EQ(b.Count("/m"), 2u);
    // A new table clears the marks.
    NetworkRequest::SetFallbackURLs({{own.base(), {b.base()}}});
    // The table lists B again, so an empty result can only mean that the own host is no longer
    // marked.
    EXPECT_FALSE(NetworkRequest::TryFallback(own.base()).has_value());
}

// Sequence 3: a marked host with the list [B, C]: retryTime attempts on B, then B is
// dropped and C gets one attempt; then the list is empty.
TEST_F(NetworkRequestTest, FallbackListIsUsedUpInOrder) {
    bxtest::LocalHttpServer own, b, c;
    for (auto* s : {&own, &b, &c}) s->On("/x", Reply{500, "down"});
    NetworkRequest::SetFallbackURLs({{own.base(), {b.base(), c.base()}}});
    // Marking by hand stands in for an earlier request that used up the own host, so this one
    // skips it altogether.
    NetworkRequest::NeedFallback(own.base());
    NetworkRequestGet req(own.url("/x"), 2, 5);
    ASSERT_TRUE(Run(req));
    EXPECT_FALSE(req.Data.has_value());
    EXPECT_EQ(own.Count("/x"), 0u);
    // B is the host this request starts on and so gets the full two attempts, whereas C is only
    // reached after a failure and gets one.
    EXPECT_EQ(b.Count("/x"), 2u);
    EXPECT_EQ(c.Count("/x"), 1u);
    EXPECT_TRUE(NetworkRequest::FallbackURLs().at(own.base()).empty());
    EXPECT_FALSE(NetworkRequest::TryFallback(own.base()).has_value());
}

TEST_F(NetworkRequestTest, FallbackOperations) {
    NetworkRequest::SetFallbackURLs({{"http://a", {"http://b", "http://c"}}, {"http://e", {}}});
    EXPECT_FALSE(NetworkRequest::TryFallback("http://a").has_value());  // not marked
    NetworkRequest::NeedFallback("http://a");
    // A mark on a host with an empty list, or on one that is not in the table, is accepted but
    // yields no fallback.
    NetworkRequest::NeedFallback("http://e");
    NetworkRequest::NeedFallback("http://unknown");
    EXPECT_EQ(NetworkRequest::TryFallback("http://a"), "http://b");
    EXPECT_FALSE(NetworkRequest::TryFallback("http://e").has_value());
    EXPECT_FALSE(NetworkRequest::TryFallback("http://unknown").has_value());
    NetworkRequest::FailFallback("http://a");
    EXPECT_EQ(NetworkRequest::TryFallback("http://a"), "http://c");
    NetworkRequest::FailFallback("http://a");
    // The list is already empty here, and the next call names a host without one. Both must pass
    // without effect.
    NetworkRequest::FailFallback("http://a");
    NetworkRequest::FailFallback("http://unknown");
    EXPECT_FALSE(NetworkRequest::TryFallback("http://a").has_value());
}

TEST_F(NetworkRequestTest, HostBaseIsTheTextBeforeThePath) {
    struct Case {
        const char* url;
        const char* base;
        const char* rest;
    } cases[] = {
        {"http://h.example:8080/a/b?c=d#e", "http://h.example:8080", "/a/b?c=d#e"},
        {"HTTPS://User@Host.Example/", "HTTPS://User@Host.Example", "/"},
        {"http://h?x=1", "http://h", "?x=1"},
        {"http://h", "http://h", ""},
        {"http://[::1]:80/p", "http://[::1]:80", "/p"},
    };
    // The base keeps its letter case, user info and port as written, so table keys must match the
    // address text exactly. The rest starts at the first slash or question mark after the host and
    // may be empty, and base plus rest gives the address back.
    for (const auto& c : cases) {
        auto parts = NetworkRequest::SplitHostBase(c.url);
        ASSERT_TRUE(parts.has_value()) << c.url;
        EXPECT_EQ(parts->base, c.base);
        EXPECT_EQ(parts->rest, c.rest);
    }
    // In turn: nothing at all, no scheme, an empty scheme, an empty host, a scheme that starts
    // with a digit, a space in the host, and a local path.
    for (const char* bad : {"", "h.example/a", "://h/a", "http:///a", "1http://h/", "http://a b/", "/local/file"})
        EXPECT_FALSE(NetworkRequest::SplitHostBase(bad).has_value()) << bad;
}

TEST_F(NetworkRequestTest, InvalidAddressEndsWithALog) {
    NetworkRequestGet req("not an address?token=secret", 3, 5);
    engine::LogCapture cap;
    Start(req);
    EXPECT_TRUE(ended_);
    EXPECT_FALSE(req.Data.has_value());
    ASSERT_EQ(cap.Errors().size(), 1u);
    // The message stops before the question mark, so the query with its token stays out of the
    // log. One entry for three allowed attempts shows that a bad address is not retried.
    EXPECT_EQ(cap.Errors()[0], "[NetworkRequest] Invalid URL: not an address");
}

// Every attempt gets its own full time-out on the unscaled clock; a running request is
// aborted when it passes.
TEST_F(NetworkRequestTest, TimeoutAbortsEachAttempt) {
    bxtest::LocalHttpServer server;
    server.On("/slow", Reply{200, "too late", "text/plain", 0, true});
    engine::Time::SetTimeScale(0.0f);  // the deadline runs on unscaled time
    NetworkRequestGet req(server.url("/slow"), 2, 1.0f);
    Start(req);
    // Waits for the n-th request to arrive while stepping frames of zero length. The real time
    // spent on the network then costs no engine time, and only the explicit frames below use up
    // the deadline.
    auto seen = [&](size_t n) { return bxtest::StepUntil(engine_, [&] { return server.Count("/slow") == n; }, 0.0f); };
    ASSERT_TRUE(seen(1));
    // 0.125 is exact in binary, so eight such frames add up to exactly 1 and the abort falls on a
    // known frame.
    engine_.RunFrames(7, 0.125f);  // 0.875 s: still waiting
    EXPECT_FALSE(ended_);
    EXPECT_EQ(engine::WebRequest::RunningCount(), 1u);
    engine_.Step(0.125f);  // 1 s: aborted, the second attempt starts with its own second
    // The steps in this wait add no time either, so the second attempt still has its whole second
    // ahead of it.
    ASSERT_TRUE(seen(2));
    EXPECT_EQ(engine::WebRequest::RunningCount(), 1u);
    engine_.RunFrames(7, 0.125f);
    EXPECT_FALSE(ended_);
    engine_.Step(0.125f);
    EXPECT_TRUE(ended_);
    EXPECT_FALSE(req.Data.has_value());
    EXPECT_EQ(engine::WebRequest::RunningCount(), 0u);
    EXPECT_EQ(server.Count("/slow"), 2u);
}

TEST_F(NetworkRequestTest, TimeoutAgainstAServerThatNeverAnswers) {
    bxtest::SilentListener silent;
    NetworkRequestGet req(silent.base() + "/x", 3, 0.5f);
    ASSERT_TRUE(Run(req, 0.1f));
    EXPECT_FALSE(req.Data.has_value());
    // Three attempts that each wait out half a second make 1.5 s; one deadline shared by all would
    // end the routine after about 0.5 s.
    EXPECT_GE(engine::Time::unscaledTime(), 1.5f);
}

TEST_F(NetworkRequestTest, ZeroTimeoutAbortsEveryAttemptInItsFrame) {
    bxtest::LocalHttpServer own, b;
    own.On("/z", Reply{200, "x"});
    b.On("/z", Reply{200, "x"});
    NetworkRequest::SetFallbackURLs({{own.base(), {b.base()}}});
    // The deadline has passed as soon as an attempt starts. Three attempts on the own host and one
    // on B therefore run out inside Start, and B is dropped although it would have answered.
    NetworkRequestGet req(own.url("/z"), 3, 0.0f);
    Start(req);
    EXPECT_TRUE(ended_);  // no frame passed
    EXPECT_FALSE(req.Data.has_value());
    EXPECT_EQ(engine::WebRequest::RunningCount(), 0u);
    EXPECT_EQ(req.url, b.base() + "/z");  // own host used up, then one attempt on B
    EXPECT_TRUE(NetworkRequest::FallbackURLs().at(own.base()).empty());
    // Later frames would bring out a request that had been queued in spite of the abort.
    engine_.RunFrames(5);
    EXPECT_EQ(own.Requests().size() + b.Requests().size(), 0u);  // aborted before sending
}

TEST_F(NetworkRequestTest, PostOfFormFields) {
    bxtest::LocalHttpServer server;
    server.On("/form", Reply{200, "ok"});
    NetworkRequestPost req(server.url("/form"), 1, 5, BX::FormFields{{"a", "x y"}, {"b", "\xC3\xA9"}});
    ASSERT_TRUE(Run(req));
    EXPECT_EQ(Text(req.Data), "ok");
    auto rec = server.Requests().at(0);
    EXPECT_EQ(rec.method, "POST");
    // A space becomes %20 and not a plus sign, and the two UTF-8 bytes of the accented letter are
    // escaped one by one.
    EXPECT_EQ(rec.body, "a=x%20y&b=%C3%A9");
    EXPECT_EQ(rec.Header("Content-Type"), "application/x-www-form-urlencoded");

    NetworkRequestPost empty(server.url("/form"), 1, 5, BX::FormFields{});
    // No fields means no body, but the request must still go out as a POST with the form content
    // type.
    EXPECT_FALSE(empty.data.has_value());
    ASSERT_TRUE(Run(empty));
    rec = server.Requests().at(1);
    EXPECT_EQ(rec.method, "POST");
    EXPECT_EQ(rec.body, "");
    EXPECT_EQ(rec.Header("Content-Type"), "application/x-www-form-urlencoded");
}

TEST_F(NetworkRequestTest, PostOfRawBytesAndMultipart) {
    bxtest::LocalHttpServer server;
    server.On("/up", Reply{200, "ok"});
    std::vector<uint8_t> raw = {0, 1, 2, 255};
    NetworkRequestPost bytes(server.url("/up"), 1, 5, raw, "application/octet-stream");
    ASSERT_TRUE(Run(bytes));
    // The length is given because the bytes begin with a zero, where a plain C string would end at
    // once.
    EXPECT_EQ(server.Requests().at(0).body, std::string("\0\1\2\xFF", 4));
    EXPECT_EQ(server.Requests().at(0).Header("Content-Type"), "application/octet-stream");

    std::vector<engine::MultipartFormSection> sections = {{"file", {'P', 'N', 'G'}, "a.png", "image/png"}};
    NetworkRequestPost multipart(server.url("/up"), 1, 5, sections);
    ASSERT_TRUE(Run(multipart));
    // The serialised body is kept in the request, and building it again from the same sections
    // must give the same bytes.
    EXPECT_EQ(multipart.data, BX::Util::NetworkUtil::SerializeFormSections(sections));
    auto parts = server.Requests().at(1).parts;
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts["file"].filename, "a.png");
    EXPECT_EQ(parts["file"].contentType, "image/png");
    EXPECT_EQ(parts["file"].content, "PNG");
    // The header has to name the boundary that separates the parts in the body; otherwise the
    // server could not split them.
    EXPECT_EQ(server.Requests().at(1).Header("Content-Type"),
              "multipart/form-data; boundary=----WebKitFormBoundaryW49oa00LU29E4c5U");
}

TEST_F(NetworkRequestTest, RefusedMultipartNeverSends) {
    bxtest::LocalHttpServer server;
    server.On("/up", Reply{200, "ok"});
    engine::LogCapture cap;
    // The quote in the section name would close the name attribute in the part's header early and
    // let the remainder pass as a filename of its own. The request is refused as a whole: one log
    // entry, no Data and no attempt, although three are allowed.
    NetworkRequestPost req(server.url("/up"), 3, 5,
                           std::vector<engine::MultipartFormSection>{{"a\"; filename=\"x", {}, "", ""}});
    ASSERT_TRUE(Run(req));
    EXPECT_FALSE(req.Data.has_value());
    EXPECT_EQ(cap.Errors().size(), 1u);
    engine_.RunFrames(3);
    EXPECT_EQ(server.Requests().size(), 0u);
}

TEST_F(NetworkRequestTest, SeveralSendsInterleave) {
    bxtest::LocalHttpServer server;
    server.On("/one", Reply{200, "1", "text/plain", 30});
    server.On("/two", Reply{200, "2"});
    // Both requests are in progress on one host component at the same time. Each must keep its own
    // state, so that each Data matches its own address whichever finishes first.
    NetworkRequestGet one(server.url("/one"), 1, 5), two(server.url("/two"), 1, 5);
    bool oneEnded = false, twoEnded = false;
    auto run = [](NetworkRequest* r, bool* ended) -> engine::Routine {
        co_yield r->Send();
        *ended = true;
    };
    host_->StartCoroutine(run(&one, &oneEnded));
    host_->StartCoroutine(run(&two, &twoEnded));
    ASSERT_TRUE(bxtest::StepUntil(engine_, [&] { return oneEnded && twoEnded; }));
    EXPECT_EQ(Text(one.Data), "1");
    EXPECT_EQ(Text(two.Data), "2");
}
