#pragma once
// The engine's web request over libcurl's multi interface. A request is built, sent
// without blocking and then advanced once per frame on the main thread (an engine frame
// service polls every running transfer); its flags, response code and error text change
// only during that poll. A host loop may also move bytes between frames
// (TransferBetweenFrames), on the main thread too: then the handlers receive and the
// byte counts grow there, but a request still ends only in a frame poll. TLS peers are
// always verified.
//
//   auto req = engine::WebRequest::Get("http://127.0.0.1:8080/a");
//   co_yield req->SendWebRequest();             // resumes the frame it is done
//   if (!req->isHttpError() && !req->isNetworkError()) use(req->downloadHandler()->GetData());
//
// Main thread only. A download handler must not dispose its own request from inside
// ReceiveData; it returns false to stop the transfer instead.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Routine.h"

namespace engine {

// Receives the body of a response. The engine calls Receive with each chunk as it
// arrives, ReceiveContentLength when the headers announce one and CompleteContent once
// the transfer ended well.
class DownloadHandler {
public:
    virtual ~DownloadHandler() = default;

    // The body received so far, or null when the handler keeps none.
    virtual const std::vector<uint8_t>* GetData() const { return nullptr; }
    // The body as text; empty when the handler keeps none.
    virtual std::string GetText() const;
    // 0..1 when the handler knows its own progress; a negative value lets the request
    // derive it from the bytes received and the announced length.
    virtual float GetProgress() const { return -1.0f; }
    virtual void ReceiveContentLength(uint64_t /*contentLength*/) {}
    virtual void CompleteContent() {}

    // One received chunk; false stops the transfer (a network error).
    virtual bool Receive(std::span<const uint8_t> chunk) = 0;
};

// Keeps the whole body in memory.
class DownloadHandlerBuffer : public DownloadHandler {
public:
    const std::vector<uint8_t>* GetData() const override { return &data_; }
    bool Receive(std::span<const uint8_t> chunk) override {
        data_.insert(data_.end(), chunk.begin(), chunk.end());
        return true;
    }

private:
    std::vector<uint8_t> data_;
};

// A handler made over a caller's preallocated buffer: each received chunk is copied
// into that buffer, in pieces no longer than it, and handed to ReceiveData. Nothing is
// allocated per chunk.
class DownloadHandlerScript : public DownloadHandler {
public:
    explicit DownloadHandlerScript(std::span<uint8_t> buffer) : buffer_(buffer) {}

    // data is the caller's buffer, holding dataLength fresh bytes. false stops.
    virtual bool ReceiveData(const uint8_t* data, int dataLength) = 0;

    bool Receive(std::span<const uint8_t> chunk) final;

protected:
    std::span<uint8_t> buffer() const { return buffer_; }

private:
    std::span<uint8_t> buffer_;
};

class WebRequest {
public:
    // A GET with a buffered download handler.
    static std::unique_ptr<WebRequest> Get(std::string url);
    // A POST of a raw body with its content type (also sent as the "Content-Type"
    // header) and a buffered download handler.
    static std::unique_ptr<WebRequest> Post(std::string url, std::vector<uint8_t> body, std::string contentType);

    // An unsent request without upload or download handler. A URL that is a plain
    // absolute path ("/data/x") names a local file.
    WebRequest(std::string url, std::string method);
    // Aborts a running transfer and releases everything.
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    const std::string& url() const { return url_; }
    const std::string& method() const { return method_; }

    // Before sending. A name or value holding CR, LF or NUL is refused with a log.
    void SetRequestHeader(std::string name, std::string value);
    // The raw upload handler: the body and its content type.
    void SetUploadData(std::vector<uint8_t> body, std::string contentType);
    void SetDownloadHandler(std::shared_ptr<DownloadHandler> handler) { download_ = std::move(handler); }
    DownloadHandler* downloadHandler() const { return download_.get(); }
    // Whole-transfer time-out in seconds, enforced by the transfer itself; 0 = none.
    void SetTimeout(int seconds) { timeoutSeconds_ = seconds < 0 ? 0 : seconds; }

    // Starts the transfer without blocking. The operation completes in the frame poll
    // that sees the request end (done, failed or aborted). A second call returns the
    // same operation.
    std::shared_ptr<AsyncOperation> SendWebRequest();

    bool isDone() const { return done_; }
    // The server answered with a status of 400 or more.
    bool isHttpError() const { return httpError_; }
    // No usable answer: connection, protocol, receive-handler or abort failure.
    bool isNetworkError() const { return networkError_; }
    // Empty while running and after success; the reason otherwise.
    const std::string& error() const { return error_; }
    // The last status received; 0 before any.
    long responseCode() const { return responseCode_; }
    // 0..1: the handler's own figure, else bytes / announced length (0 when unknown); 1 when done.
    float downloadProgress() const;
    uint64_t downloadedBytes() const { return received_; }

    // Stops a running transfer: done, with the network error "Request aborted".
    void Abort();
    // Stops and releases the transfer and both handlers. The flags stay readable.
    void Dispose();

    // Advances every running transfer without blocking and completes those that ended.
    // The engine calls it once per frame; code without an engine may call it itself.
    static void PollAll();
    // Blocks up to timeoutMs of wall time until some transfer has network activity (a
    // host loop's idle wait; tests use it between frames).
    static void WaitForActivity(int timeoutMs);
    // A host loop's time between frames, spent on the transfers: for about budgetMs of
    // wall time (one read pass of at most ~1.6 MiB past it) it waits on their sockets and
    // hands what arrives to the download handlers. Returns early once no transfer is left
    // in flight. What ended here is completed (done, flags, operation) by the next frame
    // poll.
    static void TransferBetweenFrames(int budgetMs);
    // Transfers sent and not yet ended.
    static size_t RunningCount();

private:
    struct Transfer;
    friend struct Transfer;
    void Finish(int curlResult);
    void Release();

    std::string url_;
    std::string method_;
    std::vector<std::pair<std::string, std::string>> headers_;
    std::vector<uint8_t> body_;
    std::string uploadContentType_;
    bool hasUpload_ = false;
    std::shared_ptr<DownloadHandler> download_;
    int timeoutSeconds_ = 0;

    std::unique_ptr<Transfer> transfer_;
    std::shared_ptr<AsyncOperation> op_;
    bool done_ = false;
    bool httpError_ = false;
    bool networkError_ = false;
    std::string error_;
    std::string statusLine_;
    long responseCode_ = 0;
    uint64_t received_ = 0;
    uint64_t contentLength_ = 0;
    bool receiveRefused_ = false;
};

}  // namespace engine
