/*
 * Runs HTTP and local file requests without blocking, all on one process-wide curl multi handle.
 * SendWebRequest sets up an easy handle, adds it to the multi and enters it in the live map.
 * PollAll, registered as a frame service, moves data and hands ended transfers to Finish, which
 * records the result, frees the transfer and completes the operation. TransferBetweenFrames also
 * moves data but leaves completion to PollAll. During both, curl calls OnWrite and OnHeader, which
 * feed the download handler on the calling thread.
 */
#include "platform/engine/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <strings.h>

#include <chrono>
#include <cstring>
#include <exception>
#include <unordered_map>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace engine {
namespace {

using SteadyTime = std::chrono::steady_clock::time_point;

// What one read hands a transfer's handler at most. libcurl reads up to 100 times in one
// perform while the socket has data, so this bounds one perform (a frame poll, or the
// last step of the time between frames) to about 1.6 MiB of handler work.
constexpr long kReceiveBufferSize = 16 * 1024;

// One multi handle for the process, made on first use and never torn down (a request
// destroyed during static destruction must still find it).
struct Multi {
    CURLM* handle = nullptr;
    // Maps a running easy handle to its request without owning it. An entry lasts from a
    // successful send until the Transfer is destroyed, so a missing entry tells PollAll that the
    // request is gone.
    std::unordered_map<CURL*, WebRequest*> live;
    std::vector<std::pair<CURL*, CURLcode>> finished;  // reused by every poll
    // The engine run that last had the frame poll registered.
    uint64_t servicedRun = 0;

    Multi() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        handle = curl_multi_init();
        finished.reserve(16);
    }
};

Multi& TheMulti() {
    static Multi* multi = new Multi();
    return *multi;
}

// Registers the per-frame poll with the engine in use, once per engine run.
void EnsureFrameService() {
    Engine* e = Engine::TryCurrent();
    Multi& m = TheMulti();
    // With no current engine nothing is recorded, so a later send can still register the poll. A
    // new run has another id and registers again.
    if (!e || m.servicedRun == e->runId()) return;
    m.servicedRun = e->runId();
    e->AddFrameService([] { WebRequest::PollAll(); });
}

bool HasLineBreak(std::string_view s) {
    // The explicit length 3 keeps the NUL in the set; built from the literal alone, the view would
    // end before it.
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool IsUnreservedPathChar(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '/';
}

// A plain absolute path names a local file: "file://" + the path, percent-escaped.
std::string ToCurlUrl(const std::string& url) {
    // Other strings, including an empty one, go to curl unchanged.
    if (url.empty() || url[0] != '/') return url;
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "file://";
    for (unsigned char c : url) {
        if (IsUnreservedPathChar(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
    return out;
}

}  // namespace

std::string DownloadHandler::GetText() const {
    const std::vector<uint8_t>* data = GetData();
    return data ? std::string(data->begin(), data->end()) : std::string();
}

bool DownloadHandlerScript::Receive(std::span<const uint8_t> chunk) {
    // With no room to copy into, the loop below would never advance, so any data is refused
    // instead.
    if (buffer_.empty()) return chunk.empty();
    while (!chunk.empty()) {
        // A chunk larger than the buffer is delivered in pieces: 16384 bytes through a 1000-byte
        // buffer make 16 calls of 1000 and one of 384. Each piece overwrites the last, so
        // ReceiveData must copy what it wants to keep.
        size_t n = std::min(chunk.size(), buffer_.size());
        std::memcpy(buffer_.data(), chunk.data(), n);
        if (!ReceiveData(buffer_.data(), static_cast<int>(n))) return false;
        chunk = chunk.subspan(n);
    }
    return true;
}

// The curl side of one running transfer.
struct WebRequest::Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string curlUrl;
    // curl writes here through a plain pointer, so the array has to live as long as the easy
    // handle.
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        // The handle leaves the multi before it is cleaned up, as curl requires. The header list
        // is freed last because the easy handle refers to it without a copy.
        if (easy) {
            TheMulti().live.erase(easy);
            curl_multi_remove_handle(TheMulti().handle, easy);
            curl_easy_cleanup(easy);
        }
        curl_slist_free_all(headers);
    }

    // Runs a handler call inside a curl callback: an exception must never unwind through
    // curl's C frames, so it is logged and stops the transfer like a refusal.
    template <class Fn>
    static bool Guarded(Fn&& fn) {
        try {
            return fn();
        } catch (const std::exception& e) {
            Log::Error(std::string("[WebRequest] Download handler threw: ") + e.what());
        } catch (...) {
            Log::Error("[WebRequest] Download handler threw");
        }
        return false;
    }

    static size_t OnWrite(char* ptr, size_t size, size_t count, void* user) {
        auto* self = static_cast<WebRequest*>(user);
        size_t n = size * count;
        // Without a download handler the bytes are only counted.
        if (self->download_ &&
            !Guarded([&] { return self->download_->Receive({reinterpret_cast<const uint8_t*>(ptr), n}); })) {
            // curl will report just a write error; this flag lets Finish name the real cause.
            self->receiveRefused_ = true;
            return 0;  // curl ends the transfer with a write error
        }
        self->received_ += n;
        return n;
    }

    static size_t OnHeader(char* ptr, size_t size, size_t count, void* user) {
        auto* self = static_cast<WebRequest*>(user);
        size_t n = size * count;
        std::string_view line(ptr, n);
        if (line.rfind("HTTP/", 0) == 0) {
            while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
            // Each response in a redirect chain begins with its own status line, so the last one
            // remains.
            self->statusLine_.assign(line);
        } else if (line == "\r\n" || line == "\n") {
            // The blank line ends one response's headers, so its code and length are known by now.
            long code = 0;
            curl_easy_getinfo(self->transfer_->easy, CURLINFO_RESPONSE_CODE, &code);
            self->responseCode_ = code;
            bool interim = code < 200 || (code >= 300 && code < 400);  // continue, redirect
            curl_off_t length = -1;
            curl_easy_getinfo(self->transfer_->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            // The length of a redirect's own body, say a 302 with 120 bytes, must not be taken for
            // the size of the download. A length of -1 means that the server gave none.
            if (!interim && length >= 0) {
                self->contentLength_ = static_cast<uint64_t>(length);
                // ReceiveContentLength has no say in whether to go on; only an exception from it
                // stops the transfer here.
                if (self->download_ && !Guarded([&] {
                        self->download_->ReceiveContentLength(self->contentLength_);
                        return true;
                    })) {
                    self->receiveRefused_ = true;
                    return 0;  // curl ends the transfer
                }
            }
        }
        return n;
    }
};

std::unique_ptr<WebRequest> WebRequest::Get(std::string url) {
    auto req = std::make_unique<WebRequest>(std::move(url), "GET");
    req->SetDownloadHandler(std::make_shared<DownloadHandlerBuffer>());
    return req;
}

std::unique_ptr<WebRequest> WebRequest::Post(std::string url, std::vector<uint8_t> body, std::string contentType) {
    auto req = std::make_unique<WebRequest>(std::move(url), "POST");
    // Set before the next call moves contentType away. SendWebRequest prefers this header to the
    // upload content type, so only one is sent.
    req->SetRequestHeader("Content-Type", contentType);
    req->SetUploadData(std::move(body), std::move(contentType));
    req->SetDownloadHandler(std::make_shared<DownloadHandlerBuffer>());
    return req;
}

WebRequest::WebRequest(std::string url, std::string method) : url_(std::move(url)), method_(std::move(method)) {}

WebRequest::~WebRequest() { Release(); }

void WebRequest::SetRequestHeader(std::string name, std::string value) {
    // Each entry becomes one line of the request, so a line break in it or a colon in the name
    // would change how the headers are read.
    if (name.empty() || HasLineBreak(name) || HasLineBreak(value) || name.find(':') != std::string::npos) {
        // The value is not logged: headers often carry credentials.
        Log::Error("[WebRequest] Refused request header: a name must be non-empty without ':', CR, LF or NUL, "
                   "a value without CR, LF or NUL");
        return;
    }
    for (auto& h : headers_) {
        // HTTP header names ignore case: setting "content-type" after "Content-Type" replaces the
        // value and keeps the first spelling.
        if (strcasecmp(h.first.c_str(), name.c_str()) == 0) {
            h.second = std::move(value);
            return;
        }
    }
    headers_.emplace_back(std::move(name), std::move(value));
}

void WebRequest::SetUploadData(std::vector<uint8_t> body, std::string contentType) {
    body_ = std::move(body);
    if (HasLineBreak(contentType)) {
        Log::Error("[WebRequest] Refused upload content type with CR, LF or NUL");
        // Only the type is dropped; the body is still kept for sending.
        contentType.clear();
    }
    uploadContentType_ = std::move(contentType);
    // Marks an empty body as an upload too, and makes methods other than POST and PUT send one.
    hasUpload_ = true;
}

std::shared_ptr<AsyncOperation> WebRequest::SendWebRequest() {
    // A request is sent once; calling again returns the same operation, even after it has ended.
    if (op_) return op_;
    op_ = std::make_shared<AsyncOperation>();
    // Fetched before curl_easy_init because the first call also runs curl's global initialisation.
    Multi& m = TheMulti();
    transfer_ = std::make_unique<Transfer>();
    Transfer& t = *transfer_;
    t.easy = curl_easy_init();
    if (!t.easy || !m.handle) {
        // Setup failures finish at once, so the caller receives an operation that is already
        // complete.
        Finish(CURLE_FAILED_INIT);
        return op_;
    }
    CURL* e = t.easy;
    t.curlUrl = ToCurlUrl(url_);
    curl_easy_setopt(e, CURLOPT_URL, t.curlUrl.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, this);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
    // Without this, curl may use signals to time out name lookups.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // A local file can be the starting URL, but a redirect cannot lead to one.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 32L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "bxclient");
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, kReceiveBufferSize);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::OnWrite);
    // The callbacks get this raw pointer, so the request must stay at its address while the
    // transfer exists; the destructor ends the transfer first.
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
    // Limits the whole transfer, not just connecting; zero or less leaves curl's default of no
    // limit.
    if (timeoutSeconds_ > 0) curl_easy_setopt(e, CURLOPT_TIMEOUT, static_cast<long>(timeoutSeconds_));

    bool sendsBody = method_ == "POST" || method_ == "PUT" || hasUpload_;
    if (method_ == "GET") {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (method_ == "HEAD") {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else if (method_ == "POST") {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
    } else {
        // Replaces only the method word. A PUT gets its body from the POSTFIELDS options below,
        // which on their own would make it a POST.
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method_.c_str());
    }
    if (sendsBody) {
        // The body stays in body_ until the transfer is released.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body_.size()));
        // curl keeps the pointer and does not copy the data. An empty body still passes a non-null
        // pointer, since null would make curl ask its read callback for the body. The size set
        // above lets the body contain NUL bytes.
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, body_.empty() ? "" : reinterpret_cast<const char*>(body_.data()));
    }

    bool hasContentType = false;
    for (const auto& [name, value] : headers_) {
        // A header set by the caller wins over the type given to SetUploadData, so the two are
        // never both sent.
        if (strcasecmp(name.c_str(), "Content-Type") == 0) hasContentType = true;
        t.headers = curl_slist_append(t.headers, (name + ": " + value).c_str());
    }
    if (sendsBody && !hasContentType && !uploadContentType_.empty())
        t.headers = curl_slist_append(t.headers, ("Content-Type: " + uploadContentType_).c_str());
    // No "Expect: 100-continue" round trip before larger bodies.
    t.headers = curl_slist_append(t.headers, "Expect:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);

    if (curl_multi_add_handle(m.handle, e) != CURLM_OK) {
        Finish(CURLE_FAILED_INIT);
        return op_;
    }
    // Entered only after the add succeeded, so PollAll and RunningCount do not see requests that
    // failed to start.
    m.live[e] = this;
    EnsureFrameService();
    return op_;
}

void WebRequest::Finish(int curlResult) {
    long code = responseCode_;
    // Read while the easy handle still exists; it is freed further down.
    if (transfer_ && transfer_->easy) curl_easy_getinfo(transfer_->easy, CURLINFO_RESPONSE_CODE, &code);
    responseCode_ = code;
    if (curlResult == CURLE_OK) {
        // curl counts a 404 as a successful transfer, so the code is checked separately. Such a
        // request sets httpError_, not networkError_, and its handler gets no CompleteContent
        // call, though it may have received the error page's body.
        httpError_ = code >= 400;
        if (httpError_) {
            error_ = statusLine_.empty() ? "HTTP/1.1 " + std::to_string(code) : statusLine_;
        } else if (download_ && !Transfer::Guarded([&] {
                       download_->CompleteContent();
                       return true;
                   })) {
            // Never thrown out of the poll: the request ends and the others of this poll
            // are still completed.
            networkError_ = true;
            error_ = "Download handler failed to complete";
        }
    } else {
        networkError_ = true;
        // From the most to the least specific cause: the handler's refusal, curl's detailed
        // message, then the general text for the result code.
        if (receiveRefused_) {
            error_ = "Download handler stopped the transfer";
        } else if (transfer_ && transfer_->errorBuffer[0]) {
            error_ = transfer_->errorBuffer;
        } else {
            error_ = curl_easy_strerror(static_cast<CURLcode>(curlResult));
        }
    }
    done_ = true;
    transfer_.reset();
    // Comes last so that callbacks find the result set and the transfer already gone.
    if (op_) op_->Complete();
}

float WebRequest::downloadProgress() const {
    if (done_) return 1.0f;
    if (download_) {
        float own = download_->GetProgress();
        // A negative value means the handler has no estimate of its own, and the byte count is
        // used.
        if (own >= 0) return std::min(own, 1.0f);
    }
    // With no known length progress stays at 0 until the end, which also avoids dividing by zero.
    // Otherwise 512 of 2048 bytes gives 0.25.
    if (contentLength_ == 0) return 0.0f;
    return std::min(1.0f, static_cast<float>(received_) / static_cast<float>(contentLength_));
}

void WebRequest::Abort() {
    // Does nothing for a request that was never sent or has already ended, so a finished result is
    // not overwritten.
    if (!transfer_ || done_) return;
    // Destroying the transfer takes it off the multi first, so no later poll can finish this
    // request a second time.
    transfer_.reset();
    done_ = true;
    networkError_ = true;
    error_ = "Request aborted";
    if (op_) op_->Complete();
}

void WebRequest::Release() {
    // Destroying or disposing a running request counts as an abort: its operation still completes,
    // with an error.
    Abort();
    transfer_.reset();
}

void WebRequest::Dispose() {
    // Must come first, because a running transfer still points into body_ and calls download_.
    Release();
    download_.reset();
    body_.clear();
    // clear() alone would keep the capacity of a large body allocated.
    body_.shrink_to_fit();
    headers_.clear();
}

void WebRequest::TransferBetweenFrames(int budgetMs) {
    Multi& m = TheMulti();
    if (m.live.empty() || budgetMs <= 0) return;
    const SteadyTime deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(budgetMs);
    // The deadline is checked after each perform, so at least one runs and the call can exceed its
    // budget by the handler work of that perform.
    for (;;) {
        int running = 0;
        curl_multi_perform(m.handle, &running);
        if (running == 0) break;  // every transfer has ended: the frame poll completes them
        // Microseconds keep the fraction: 300 left becomes (300 + 999) / 1000 = 1 ms of waiting,
        // where whole milliseconds would give 0 and end the loop early.
        auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        // Wakes at once while data is waiting; rounds up so the last part of the budget
        // is waited for, not spun on.
        curl_multi_poll(m.handle, nullptr, 0, static_cast<int>((left.count() + 999) / 1000), nullptr);
    }
}

void WebRequest::PollAll() {
    Multi& m = TheMulti();
    if (m.live.empty()) return;
    int running = 0;
    curl_multi_perform(m.handle, &running);
    m.finished.clear();
    int queued = 0;
    // Results are copied out before any request is finished, because a message from curl does not
    // survive the removal of its handle, and Finish removes it.
    while (CURLMsg* msg = curl_multi_info_read(m.handle, &queued)) {
        if (msg->msg == CURLMSG_DONE) m.finished.emplace_back(msg->easy_handle, msg->data.result);
    }
    // Completing one request runs its callbacks, which may dispose others: each is
    // looked up again before it is finished.
    for (size_t i = 0; i < m.finished.size(); ++i) {
        auto it = m.live.find(m.finished[i].first);
        // Finish erases this entry from the live map, so the iterator is invalid afterwards.
        if (it != m.live.end()) it->second->Finish(m.finished[i].second);
    }
}

void WebRequest::WaitForActivity(int timeoutMs) {
    Multi& m = TheMulti();
    // With nothing running it returns at once instead of sleeping for the timeout. Otherwise it
    // only waits; the data is moved by the next perform.
    if (m.live.empty() || timeoutMs <= 0) return;
    curl_multi_poll(m.handle, nullptr, 0, timeoutMs, nullptr);
}

// Includes transfers that have ended but that PollAll has not yet completed.
size_t WebRequest::RunningCount() { return TheMulti().live.size(); }

}  // namespace engine
