/*
 * Runs WebRequest against local HTTP and TLS servers, a closed port, a silent listener and plain
 * file paths, and checks how each request ends. A test sends its request and then steps the engine
 * until a predicate holds; bytes go to the download handler on the way, and a frame poll marks the
 * request done. Status, error text, handler contents and the requests recorded by the server are
 * compared afterwards. The count of running requests is shared by the whole class, so several
 * tests check that it has returned to zero. Where a test starts a server, the server is declared
 * before the engine and outlives it.
 */
#include "platform/engine/WebRequest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TempDir.h"

using engine::WebRequest;

namespace {

// A missing body becomes "<null>", so a comparison can tell it from a body that is present but
// empty.
std::string Text(const std::vector<uint8_t>* v) { return v ? std::string(v->begin(), v->end()) : "<null>"; }

bool Finished(const WebRequest& r) { return r.isDone(); }

// An empty component, needed because a coroutine is started on a component.
class Host : public engine::Component {};

// Collects what a chunked handler was given, checking that every chunk sits in the
// caller's buffer.
class RecordingHandler : public engine::DownloadHandlerScript {
public:
    // The base class and storage_ refer to the same vector, so the caller must keep it alive and
    // must not resize it while the handler is in use. The default limit of SIZE_MAX amounts to no
    // limit.
    explicit RecordingHandler(std::vector<uint8_t>& buffer, size_t stopAfter = SIZE_MAX)
        : DownloadHandlerScript(buffer), storage_(buffer), stopAfter_(stopAfter) {}
    // Returning false asks for the transfer to stop. The chunk is appended before the limit is
    // tested, so the body includes the chunk that reached it.
    bool ReceiveData(const uint8_t* data, int length) override {
        // A bad chunk sets a flag that the test reads after the transfer, so the callback itself
        // makes no assertion.
        if (data != storage_.data() || length <= 0 || static_cast<size_t>(length) > storage_.size()) badChunk = true;
        body.append(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
        ++chunks;
        return body.size() < stopAfter_;
    }
    void ReceiveContentLength(uint64_t n) override { announced = n; }
    void CompleteContent() override { completed = true; }
    // Until a length has been announced the divisor is zero, so progress is reported as 0.
    float GetProgress() const override { return announced ? float(body.size()) / float(announced) : 0.0f; }

    std::string body;
    int chunks = 0;
    uint64_t announced = 0;
    bool badChunk = false;
    bool completed = false;

private:
    std::vector<uint8_t>& storage_;
    size_t stopAfter_;
};

}  // namespace

TEST(WebRequest, GetCompletesInAFramePoll) {
    bxtest::LocalHttpServer server;
    server.On("/a", bxtest::Reply{200, "hello"});
    engine::Engine engine;
    auto req = WebRequest::Get(server.url("/a?x=1"));
    auto op = req->SendWebRequest();
    // A second send returns the operation already under way instead of starting another, which the
    // count of 1 below and the single request recorded by the server confirm.
    EXPECT_EQ(op, req->SendWebRequest());
    EXPECT_EQ(WebRequest::RunningCount(), 1u);
    // Nothing moves between frames, however long the server took.
    for (int i = 0; i < 20; ++i) WebRequest::WaitForActivity(5);
    EXPECT_FALSE(req->isDone());
    ASSERT_TRUE(bxtest::StepUntil(engine, [&] { return Finished(*req); }));
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(req->isHttpError());
    EXPECT_FALSE(req->isNetworkError());
    EXPECT_EQ(req->error(), "");
    EXPECT_EQ(req->responseCode(), 200);
    EXPECT_EQ(Text(req->downloadHandler()->GetData()), "hello");
    EXPECT_EQ(req->downloadHandler()->GetText(), "hello");
    EXPECT_EQ(req->downloadProgress(), 1.0f);
    EXPECT_EQ(req->downloadedBytes(), 5u);
    EXPECT_EQ(WebRequest::RunningCount(), 0u);
    // A fatal check, so that the element accesses below do not run on an empty list.
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].method, "GET");
    // The route was registered as "/a" and still matches, while the recorded target keeps the
    // query string.
    EXPECT_EQ(server.Requests()[0].target, "/a?x=1");
}

TEST(WebRequest, RoutineResumesWhenTheSendCompletes) {
    bxtest::LocalHttpServer server;
    server.On("/r", bxtest::Reply{200, "routine"});
    engine::Engine engine;
    auto* host = engine::SceneObject::Create("host")->AddComponent<Host>();
    std::string got;
    int resumedFrame = -1;
    std::unique_ptr<WebRequest> req = WebRequest::Get(server.url("/r"));
    // The lambda captures nothing and takes pointers as parameters. Parameters are copied into the
    // coroutine frame, but captures would live in the lambda object, a temporary that is gone
    // before the routine resumes. The request and both locals must outlive the routine.
    host->StartCoroutine([](WebRequest* r, std::string* out, int* frame) -> engine::Routine {
        co_yield r->SendWebRequest();
        *out = r->downloadHandler()->GetText();
        *frame = engine::Time::frameCount();
    }(req.get(), &got, &resumedFrame));
    // Waits for the routine's own result, since the request is done before the routine has
    // resumed.
    ASSERT_TRUE(bxtest::StepUntil(engine, [&] { return !got.empty(); }));
    EXPECT_EQ(got, "routine");
    EXPECT_GT(resumedFrame, 0);  // sent in no frame; done at a poll; resumed the frame after
}

TEST(WebRequest, PostSendsRawBodyContentTypeAndHeaders) {
    bxtest::LocalHttpServer server;
    server.On("/p", bxtest::Reply{200, "ok"});
    engine::Engine engine;
    std::string body(5000, 'b');  // large enough that curl would otherwise ask for 100-continue
    // A zero first byte shows that the body is sent by its length; treated as a C string it would
    // be empty.
    body[0] = '\0';
    auto req = WebRequest::Post(server.url("/p"), std::vector<uint8_t>(body.begin(), body.end()), "application/x-test");
    req->SetRequestHeader("X-Token", "t1");
    req->SendWebRequest();
    ASSERT_TRUE(bxtest::StepUntil(engine, [&] { return Finished(*req); }));
    EXPECT_EQ(Text(req->downloadHandler()->GetData()), "ok");
    ASSERT_EQ(server.Requests().size(), 1u);
    const auto rec = server.Requests()[0];
    EXPECT_EQ(rec.method, "POST");
    EXPECT_EQ(rec.body, body);
    EXPECT_EQ(rec.Header("Content-Type"), "application/x-test");
    EXPECT_EQ(rec.Header("X-Token"), "t1");
    // An absent header reads as an empty string, so this checks that no Expect header was sent.
    EXPECT_EQ(rec.Header("Expect"), "");
}

TEST(WebRequest, EmptyPostBody) {
    bxtest::LocalHttpServer server;
    server.On("/e", bxtest::Reply{200, "x"});
    engine::Engine engine;
    auto req = WebRequest::Post(server.url("/e"), {}, "application/x-www-form-urlencoded");
    req->SendWebRequest();
    ASSERT_TRUE(bxtest::StepUntil(engine, [&] { return Finished(*req); }));
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].method, "POST");
    EXPECT_EQ(server.Requests()[0].body, "");
    // An empty body still has to announce its length as zero, and the method must remain POST.
    EXPECT_EQ(server.Requests()[0].Header("Content-Length"), "0");
}

TEST(WebRequest, HttpErrorKeepsStatusAndBody) {
    bxtest::LocalHttpServer server;
    server.On("/missing", bxtest::Reply{404, "not here"});
    server.On("/boom", bxtest::Reply{500, ""});
    engine::Engine engine;
    auto notFound = WebRequest::Get(server.url("/missing"));
    auto failing = WebRequest::Get(server.url("/boom"));
    notFound->SendWebRequest();
    failing->SendWebRequest();
    // Both requests are in flight together, and each must keep its own status.
    ASSERT_TRUE(bxtest::StepUntil(engine, [&] { return Finished(*notFound) && Finished(*failing); }));
    EXPECT_TRUE(notFound->isHttpError());
    EXPECT_FALSE(notFound->isNetworkError());
    EXPECT_EQ(notFound->responseCode(), 404);
    // For an HTTP error the error text is the status line. The exchange itself worked, so the
    // network error flag stays clear and the body can still be read.
    EXPECT_EQ(notFound->error(), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(Text(notFound->downloadHandler()->GetData()), "not here");
    EXPECT_TRUE(failing->isHttpError());
    EXPECT_EQ(failing->responseCode(), 500);
}

TEST(WebRequest, RefusedConnectionIsANetworkError) {
    engine::Engine engine;
    auto req = WebRequest::Get("http://127.0.0.1:" + std::to_string(bxtest::ClosedPort()) + "/x");
    req->SendWebRequest();
    ASSERT_TRUE(bxtest::StepUntil(engine, [&] { return Finished(*req); }));
    EXPECT_TRUE(req->isNetworkError());
    EXPECT_FALSE(req->isHttpError());
    EXPECT_FALSE(req->error().empty());
    // No response arrived, so the code stays 0 and the failure counts as a network error, not an
    // HTTP one.
    EXPECT_EQ(req->responseCode(), 0);
}

TEST(WebRequest, AbortEndsAHangingRequest) {
    bxtest::SilentListener silent;
    engine::Engine engine;
    auto req = WebRequest::Get(silent.base() + "/hang");
    auto op = req->SendWebRequest();
    engine.RunFrames(5);
    // The listener gives no answer, so stepping frames does not finish the request.
    EXPECT_FALSE(req->isDone());
    req->Abort();
    // Abort takes effect at once: request and operation are done without another frame, unlike a
    // normal completion, which waits for a poll.
    EXPECT_TRUE(req->isDone());
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(req->isNetworkError());
    EXPECT_EQ(req->error(), "Request aborted");
    EXPECT_EQ(WebRequest::RunningCount(), 0u);
    req->Abort();  // once is enough
    req->Dispose();
    // Dispose drops the handler, so downloaded data has to be read before it.
    EXPECT_EQ(req->downloadHandler(), nullptr);
}

TEST(WebRequest, DisposeAndDestroyWhileRunning) {
    bxtest::LocalHttpServer server;
    server.On("/slow", bxtest::Reply{200, "late", "text/plain", 20000});
    engine::Engine engine;
    auto a = WebRequest::Get(server.url("/slow"));
    auto b = WebRequest::Get(server.url("/slow"));
    a->SendWebRequest();
    b->SendWebRequest();
    // Both requests must have reached the server first; otherwise the teardown below would not be
    // tested on transfers in flight.
    ASSERT_TRUE(bxtest::StepUntil(engine, [&] { return server.Count("/slow") == 2; }));
    a->Dispose();
    // Destroying a running request must take it off the running list just as Dispose does.
    b.reset();
    EXPECT_EQ(WebRequest::RunningCount(), 0u);
    // Further polls must not touch the destroyed request.
    engine.RunFrames(3);
    EXPECT_TRUE(a->isDone());
}

TEST(WebRequest, ChunkedHandlerReceivesIntoTheCallersBuffer) {
    bxtest::LocalHttpServer server;
    std::string big(300000, '\0');
    // Without the shifted term the pattern would repeat every 256 bytes, and a chunk moved by that
    // distance would go unnoticed. With it, byte 0 is 0 and byte 256 is 1.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 131 + (i >> 8));
    server.On("/big", bxtest::Reply{200, big, "application/octet-stream"});
    engine::Engine engine;
    std::vector<uint8_t> buffer(1000);
    auto handler = std::make_shared<RecordingHandler>(buffer);
    engine::WebRequest req(server.url("/big"), "GET");
    req.SetDownloadHandler(handler);
    req.SendWebRequest();
    std::vector<float> progress;
    ASSERT_TRUE(bxtest::StepUntil(engine, [&] {
        // The predicate doubles as a sampler, recording the progress each time it is evaluated.
        progress.push_back(req.downloadProgress());
        return req.isDone();
    }));
    EXPECT_FALSE(req.isNetworkError());
    EXPECT_FALSE(handler->badChunk);
    // A chunk holds at most the 1000 bytes of the buffer, so 300000 bytes need at least 300
    // chunks. Short reads can only raise the number.
    EXPECT_GE(handler->chunks, 300);
    EXPECT_EQ(handler->body, big);
    EXPECT_EQ(handler->announced, big.size());
    EXPECT_TRUE(handler->completed);
    // A scripted handler passes its chunks on and keeps no copy, so it has no data to return.
    EXPECT_EQ(handler->GetData(), nullptr);
    // Progress may stand still but must not go back, including the step from 0 before the length
    // is known.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}

// Between frames the host hands its idle time to the transfers: bytes reach the handler
// there, but the request still ends only in a frame poll.
TEST(WebRequest, BytesMoveBetweenFramesAndTheRequestEndsInTheNextPoll) {
    bxtest::LocalHttpServer server;
    server.On("/a", bxtest::Reply{200, std::string(200000, 'x'), "application/octet-stream"});
    engine::Engine engine;
    auto req = WebRequest::Get(server.url("/a"));
    req->SendWebRequest();
    // The loop ends when the whole body has arrived, and the limit of 200 calls keeps a stalled
    // transfer from hanging the test.
    for (int i = 0; i < 200 && req->downloadedBytes() < 200000; ++i) WebRequest::TransferBetweenFrames(50);
    EXPECT_EQ(req->downloadedBytes(), 200000u);
    // The handler already holds the full body here, although the request does not yet count as
    // done.
    EXPECT_EQ(req->downloadHandler()->GetData()->size(), 200000u);
    EXPECT_FALSE(req->isDone());  // completed by the frame poll only
    engine.Step(1.0f / 30.0f);
    EXPECT_TRUE(req->isDone());
    EXPECT_FALSE(req->isNetworkError());
    WebRequest::TransferBetweenFrames(50);  // nothing in flight: returns at once
}

// A body far longer than one slice of time between frames comes over many slices and
// frame polls, whole and in order.
TEST(WebRequest, ALongBodyArrivesWholeOverManyShortSlicesBetweenFrames) {
    bxtest::LocalHttpServer server;
    std::string big(48 << 20, '\0');
    // The shifted term changes every 4096 bytes, so neighbouring blocks differ and a swapped or
    // repeated one shows up in the comparison.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 131 + (i >> 12));
    server.On("/big", bxtest::Reply{200, big, "application/octet-stream"});
    engine::Engine engine;
    std::vector<uint8_t> buffer(64 * 1024);
    auto handler = std::make_shared<RecordingHandler>(buffer);
    engine::WebRequest req(server.url("/big"), "GET");
    req.SetDownloadHandler(handler);
    req.SendWebRequest();
    int calls = 0;
    // The cap on calls turns a transfer that makes no headway into a failed assertion instead of
    // an endless loop.
    while (!req.isDone() && calls < 100000) {
        WebRequest::TransferBetweenFrames(1);
        ++calls;
        if (calls % 4 == 0) engine.Step(1.0f / 30.0f);  // frame polls in between, as a host does
    }
    ASSERT_TRUE(req.isDone());
    EXPECT_FALSE(req.isNetworkError()) << req.error();
    EXPECT_GT(calls, 4);  // the budget was kept: many short slices, not one long one
    // The 64 KiB buffer is larger than one read, so the read size sets the minimum: 50331648 /
    // 16384 = 3072 chunks.
    EXPECT_GE(handler->chunks, static_cast<int>(big.size() / (16 * 1024)));  // reads of at most 16 KiB
    EXPECT_FALSE(handler->badChunk);
    EXPECT_EQ(handler->body.size(), big.size());
    // Compared inside EXPECT_TRUE so that a mismatch does not print two strings of 48 MiB.
    EXPECT_TRUE(handler->body == big);
}

TEST(WebRequest, HandlerThatStopsMakesANetworkError) {
    bxtest::LocalHttpServer server;
    server.On("/big", bxtest::Reply{200, std::string(200000, 'z')});
    engine::Engine engine;
    std::vector<uint8_t> buffer(512);
    auto handler = std::make_shared<RecordingHandler>(buffer, 1024);
    engine::WebRequest req(server.url("/big"), "GET");
    req.SetDownloadHandler(handler);
    req.SendWebRequest();
    ASSERT_TRUE(bxtest::StepUntil(engine, [&] { return req.isDone(); }));
    EXPECT_TRUE(req.isNetworkError());
    EXPECT_FALSE(handler->completed);
    // The first 512 bytes are below the limit and the transfer goes on; the second 512 reach 1024
    // and stop it. Nothing may be delivered after that, and CompleteContent is not called.
    EXPECT_EQ(handler->body.size(), 1024u);
}

// A handler that throws inside the transfer never unwinds through the HTTP library: the
// request ends as a network error with a log.
TEST(WebRequest, HandlerThatThrowsMakesANetworkError) {
    // Receive throws on any data. With onLength set, the exception comes from the length callback
    // instead, so both ways into the handler are covered.
    struct Throwing : engine::DownloadHandler {
        bool onLength = false;
        bool Receive(std::span<const uint8_t>) override { throw std::runtime_error("disk on fire"); }
        void ReceiveContentLength(uint64_t) override {
            if (onLength) throw std::runtime_error("length on fire");
        }
    };
    bxtest::LocalHttpServer server;
    server.On("/t", bxtest::Reply{200, std::string(5000, 't')});
    engine::Engine engine;
    for (bool onLength : {false, true}) {
        // A fresh capture for each pass, so that a message from the first cannot satisfy the check
        // in the second.
        engine::LogCapture log;
        auto handler = std::make_shared<Throwing>();
        handler->onLength = onLength;
        engine::WebRequest req(server.url("/t"), "GET");
        req.SetDownloadHandler(handler);
        req.SendWebRequest();
        ASSERT_TRUE(bxtest::StepUntil(engine, [&] { return req.isDone(); }));
        EXPECT_TRUE(req.isNetworkError());
        // The request reports the same text for both callbacks; the exception's own message
        // appears in the log.
        EXPECT_EQ(req.error(), "Download handler stopped the transfer");
        EXPECT_TRUE(log.ContainsFragment(onLength ? "length on fire" : "disk on fire"));
    }
}

// A handler that throws at completion ends its request as a network error; a request
// completed in the same poll still ends well.
TEST(WebRequest, HandlerThatThrowsOnCompletionStillEndsTheRequests) {
    // Deriving from the buffer handler lets the body arrive normally, so the failure comes from
    // the completion step alone.
    struct Throwing : engine::DownloadHandlerBuffer {
        void CompleteContent() override { throw std::runtime_error("complete on fire"); }
    };
    bxtest::LocalHttpServer server;
    server.On("/c", bxtest::Reply{200, "body"});
    engine::Engine engine;
    engine::LogCapture log;
    engine::WebRequest bad(server.url("/c"), "GET");
    bad.SetDownloadHandler(std::make_shared<Throwing>());
    auto good = WebRequest::Get(server.url("/c"));
    bad.SendWebRequest();
    good->SendWebRequest();
    ASSERT_TRUE(bxtest::StepUntil(engine, [&] { return bad.isDone() && good->isDone(); }));
    EXPECT_TRUE(bad.isNetworkError());
    EXPECT_FALSE(good->isNetworkError());
    EXPECT_EQ(Text(good->downloadHandler()->GetData()), "body");
    EXPECT_TRUE(log.ContainsFragment("complete on fire"));
    // The exception must not leave either request on the running list.
    EXPECT_EQ(WebRequest::RunningCount(), 0u);
}

TEST(WebRequest, HeaderInjectionIsRefused) {
    bxtest::LocalHttpServer server;
    server.On("/h", bxtest::Reply{200, "ok"});
    engine::Engine engine;
    engine::WebRequest req(server.url("/h"), "GET");
    engine::LogCapture cap;
    // A line break inside a value would end this header and begin a second one on the wire.
    req.SetRequestHeader("X-A", "1\r\nX-Injected: yes");
    req.SetRequestHeader("X-B\n", "1");
    req.SetRequestHeader("X-C", "fine");
    EXPECT_EQ(cap.Errors().size(), 2u);
    // The logged errors must not repeat the refused text.
    EXPECT_FALSE(cap.ContainsFragment("Injected"));
    req.SetDownloadHandler(std::make_shared<engine::DownloadHandlerBuffer>());
    req.SendWebRequest();
    ASSERT_TRUE(bxtest::StepUntil(engine, [&] { return req.isDone(); }));
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].Header("X-Injected"), "");
    // The refused header is left out entirely, not cut at the line break and sent as "1".
    EXPECT_EQ(server.Requests()[0].Header("X-A"), "");
    EXPECT_EQ(server.Requests()[0].Header("X-C"), "fine");
}

TEST(WebRequest, PlainPathReadsALocalFile) {
    bxtest::TempDir dir;
    // The file name contains a space, so the path must be used as it stands and not parsed as a
    // URL.
    std::string path = dir.Write("Bundles/Bundle Manifest.dat", "BXAB-data");
    engine::Engine engine;
    auto ok = WebRequest::Get(path);
    auto missing = WebRequest::Get(dir.path("Bundles/none.dat"));
    ok->SendWebRequest();
    missing->SendWebRequest();
    ASSERT_TRUE(bxtest::StepUntil(engine, [&] { return ok->isDone() && missing->isDone(); }));
    EXPECT_FALSE(ok->isNetworkError()) << ok->error();
    EXPECT_EQ(Text(ok->downloadHandler()->GetData()), "BXAB-data");
    // A file that cannot be found has no HTTP status, so it ends as a network error.
    EXPECT_TRUE(missing->isNetworkError());
}

TEST(WebRequest, TlsPeerIsVerified) {
    bxtest::TempDir dir;
    std::string cert = dir.path("cert.pem"), key = dir.path("key.pem");
    // Makes a throwaway key and a self-signed certificate whose name matches the address used
    // below, valid for one day.
    std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -days 1 -keyout " + key +
                      " -out " + cert + " >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "openssl not available";
    httplib::SSLServer tls(cert.c_str(), key.c_str());
    tls.Get("/s", [](const httplib::Request&, httplib::Response& res) { res.set_content("secret", "text/plain"); });
    // Binding before the thread starts means the port is known when the URL is built.
    int port = tls.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { tls.listen_after_bind(); });
    // Waits about five seconds at most for the server thread to be listening, so that the request
    // does not meet a server that is not ready.
    for (int i = 0; i < 5000 && !tls.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    {
        // The inner scope destroys the request and the engine before the server is stopped.
        engine::Engine engine;
        auto req = WebRequest::Get("https://127.0.0.1:" + std::to_string(port) + "/s");
        req->SendWebRequest();
        bool done = bxtest::StepUntil(engine, [&] { return req->isDone(); });
        // Not a fatal assertion: returning early would skip the join, and destroying a joinable
        // std::thread terminates the program.
        EXPECT_TRUE(done);
        EXPECT_TRUE(req->isNetworkError());  // a self-signed peer is not trusted
        // The connection must fail before any of the body reaches the handler.
        EXPECT_NE(Text(req->downloadHandler()->GetData()), "secret");
    }
    tls.stop();
    thread.join();
}
