/*
 * Sends requests as routines of the owning component, and keeps downloaded files and textures in
 * caches. Every request becomes a record of request, pre-callback and callback, and Send either
 * starts it directly or appends it to the queue that a single runner works through. GetFile and
 * GetTexture look in their caches first, then wrap the caller's callback so that the body is
 * stored before the caller is answered. The queue and its running flag belong together: whatever
 * stops the runner must also lower the flag.
 */
#include "content/scripthttp/NetworkTransfers.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "content/http/NetworkRequestGet.h"
#include "content/http/NetworkRequestPost.h"
#include "foundation/debug/Debug.h"
#include "foundation/platform/PlatformUtil.h"
#include "platform/engine/Engine.h"

namespace BX {
namespace fs = std::filesystem;
namespace {

using Util::Platform::PlatformUtil;

// Runs a caller's callback; what it throws is logged and goes no further, so one bad
// callback never stops the queue runner.
template <class F, class... Args>
void Guarded(const F& fn, Args&&... args) {
    // An empty std::function is allowed and means nobody listens; calling it would throw.
    if (!fn) return;
    try {
        fn(std::forward<Args>(args)...);
    } catch (const std::exception& e) {
        Debug::LogErrorFormat("[NetworkManager] a request callback failed: {0}", e.what());
    } catch (...) {
        Debug::LogError("[NetworkManager] a request callback failed");
    }
}

// Refuses the empty segment found in "a//b" or "a/", and the two dot names that mean this folder
// and its parent.
bool SafeSegment(std::string_view s) { return !s.empty() && s != "." && s != ".."; }

// An empty file gives an empty vector; nullopt means that the file could not be opened or that
// reading broke off.
std::optional<std::vector<uint8_t>> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

// A failure is only logged and callers carry on. A file that is already gone is not an error for
// fs::remove.
void RemoveFile(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
    if (ec) Debug::LogErrorFormat("[NetworkManager] cannot delete cache file {0}: {1}", path, ec.message());
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    // The error_code form reports any failure as false instead of throwing; a folder of that name
    // does not count as a cache file either.
    return fs::is_regular_file(path, ec);
}

}  // namespace

std::optional<std::string> NetworkTransfers::CachePath(std::string_view cacheFileName) {
    engine::Engine* eng = engine::Engine::TryCurrent();
    const std::string root = eng ? eng->application().persistentDataPath : std::string();
    if (root.empty()) {
        Debug::LogError("[NetworkManager] no persistent data folder; nothing is cached");
        return std::nullopt;
    }
    // The explicit length 2 keeps the NUL in the searched set; built from the bare literal, the
    // view would end before it.
    bool safe = !cacheFileName.empty() && cacheFileName.front() != '/' &&
                cacheFileName.find_first_of(std::string_view("\\\0", 2)) == std::string_view::npos;
    // Checks the name segment by segment. For "a/b" start runs 0, 2, 4 and the loop ends. The <=
    // matters for "a/": start reaches 2, the size, and the empty last segment is still seen and
    // refused.
    for (size_t start = 0; safe && start <= cacheFileName.size();) {
        const size_t end = std::min(cacheFileName.find('/', start), cacheFileName.size());
        safe = SafeSegment(cacheFileName.substr(start, end - start));
        start = end + 1;
    }
    if (!safe) {
        Debug::LogError("[NetworkManager] refused a cache file name that is not a plain relative path");
        return std::nullopt;
    }
    return root + "/" + std::string(cacheFileName);
}

bool NetworkTransfers::WriteCacheFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    // A rising number gives each write in this process its own temporary name, so two writes to
    // one target do not share a temporary file.
    static std::atomic<uint64_t> sequence{0};
    const fs::path target(path);
    std::error_code ec;
    // The result is not tested here: if the folder is missing, opening the temporary file fails
    // and is reported below.
    fs::create_directories(target.parent_path(), ec);
    const std::string temp = path + ".tmp" + std::to_string(++sequence);
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (out) out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Pushes buffered bytes out now, so that a full disk shows in the stream state tested
        // next. The enclosing block then closes the file before the rename.
        out.flush();
        if (!out) {
            Debug::LogErrorFormat("[NetworkManager] cannot write cache file {0}", path);
            fs::remove(temp, ec);
            return false;
        }
    }
    // Replaces an existing target. The call sets or clears ec itself, so an error left by
    // create_directories does not count.
    fs::rename(temp, target, ec);
    if (ec) {
        Debug::LogErrorFormat("[NetworkManager] cannot write cache file {0}: {1}", path, ec.message());
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

// ---- sending ----

void NetworkTransfers::Send(NetworkRequestInternal req, bool inQueue) {
    if (inQueue) {
        pendingQueue_.push_back(std::move(req));
        if (!queueRunning_) owner_.StartCoroutine(SendInQueue());
        return;
    }
    owner_.StartCoroutine(SendDirectly(std::move(req)));
}

// Runs one record from start to end: pre-callback, request, callback. Both modes use it, the queue
// by yielding to it. The callback is reached even when the pre-callback throws or the record has
// no request; in the latter case it gets null.
engine::Routine NetworkTransfers::SendDirectly(NetworkRequestInternal req) {
    // Counted while the routine lives, so a stopped routine is uncounted too. A callback
    // may destroy the owner (and this object with it) before the routine ends.
    struct InFlight {
        std::shared_ptr<NetworkTransfers*> self;
        explicit InFlight(std::shared_ptr<NetworkTransfers*> s) : self(std::move(s)) { ++(*self)->inFlight_; }
        ~InFlight() {
            // The shared pointer outlives the NetworkTransfers object, whose destructor nulls the
            // value inside it; the counter is then gone and must not be touched.
            if (*self) --(*self)->inFlight_;
        }
    } inFlight(self_);
    Guarded(req.preCallback);
    if (req.request) co_yield req.request->Send();
    // Points into the request's own data, which this routine keeps alive; a callback that needs
    // the bytes later must copy them.
    const std::vector<uint8_t>* body = req.request && req.request->Data ? &*req.request->Data : nullptr;
    Guarded(req.callback, body);
}

engine::Routine NetworkTransfers::SendInQueue() {
    queueRunning_ = true;
    while (!pendingQueue_.empty()) {
        // Taken off the queue before it is sent, so pendingCount leaves out the running request,
        // and callbacks may append records meanwhile.
        NetworkRequestInternal next = std::move(pendingQueue_.front());
        pendingQueue_.pop_front();
        co_yield SendDirectly(std::move(next));
    }
    // Lowered only once the queue is empty; the next queued Send then starts a new runner.
    queueRunning_ = false;
}

void NetworkTransfers::Get(const std::string& url, bool inQueue, PreCallback preCallback, BodyCallback callback,
                           uint32_t retryTime, float timeout) {
    Send({std::make_shared<Network::NetworkRequestGet>(url, retryTime, timeout), std::move(preCallback),
          std::move(callback)},
         inQueue);
}

void NetworkTransfers::Post(const std::string& url, const FormFields& formFields, bool inQueue,
                            PreCallback preCallback, BodyCallback callback, uint32_t retryTime, float timeout) {
    Send({std::make_shared<Network::NetworkRequestPost>(url, retryTime, timeout, formFields), std::move(preCallback),
          std::move(callback)},
         inQueue);
}

void NetworkTransfers::Post(const std::string& url,
                            const std::vector<engine::MultipartFormSection>& multipartFormSections, bool inQueue,
                            PreCallback preCallback, BodyCallback callback, uint32_t retryTime, float timeout) {
    Send({std::make_shared<Network::NetworkRequestPost>(url, retryTime, timeout, multipartFormSections),
          std::move(preCallback), std::move(callback)},
         inQueue);
}

void NetworkTransfers::PostBytes(const std::string& url, std::vector<uint8_t> body, std::string contentType,
                                 bool inQueue, PreCallback preCallback, BodyCallback callback, uint32_t retryTime,
                                 float timeout) {
    Send({std::make_shared<Network::NetworkRequestPost>(url, retryTime, timeout, std::move(body),
                                                        std::move(contentType)),
          std::move(preCallback), std::move(callback)},
         inQueue);
}

// ---- files ----

void NetworkTransfers::GetFile(const std::string& url, const std::string& cacheFileName, bool forceDownload,
                               bool inQueue, PreCallback preCallback, PathCallback callback, uint32_t retryTime,
                               float timeout) {
    // A refused name is answered with null inside this call, and no request is made.
    const std::optional<std::string> path = CachePath(cacheFileName);
    if (!path) {
        Guarded(callback, nullptr);
        return;
    }
    if (FileExists(*path)) {
        if (!forceDownload) {
            Guarded(callback, &*path);
            return;
        }
        // The old file goes before the download starts, so a forced download that fails leaves no
        // cached file behind.
        RemoveFile(*path);
    }
    Get(url, inQueue, std::move(preCallback),
        [path = *path, callback = std::move(callback)](const std::vector<uint8_t>* body) {
            // A failed request and a failed write both give null. An empty body counts as success
            // and is stored as an empty file.
            const bool stored = body && WriteCacheFile(path, *body);
            Guarded(callback, stored ? &path : nullptr);
        },
        retryTime, timeout);
}

// ---- textures ----

std::shared_ptr<engine::Texture2D> NetworkTransfers::CachedTexture(const std::string& url) {
    auto it = textureCaches_.find(url);
    if (it == textureCaches_.end()) return nullptr;
    std::shared_ptr<engine::Texture2D> texture = it->second.lock();
    // A lockable pointer is not enough: the engine can have destroyed the texture while somebody
    // still holds the C++ object. Such an entry is dropped like an expired one.
    if (texture && engine::IsLive(texture.get())) return texture;
    textureCaches_.erase(it);
    return nullptr;
}

// Looks in memory by url, then on disk by cacheFileName, then downloads. Hits in the first two
// answer inside this call and never run preCallback. forceDownload skips both and deletes the
// file.
void NetworkTransfers::GetTexture(const std::string& url, const std::string& cacheFileName, bool forceDownload,
                                  bool inQueue, PreCallback preCallback, TextureCallback successCallback,
                                  uint32_t retryTime, float timeout) {
    if (!forceDownload) {
        if (std::shared_ptr<engine::Texture2D> hit = CachedTexture(url)) {
            Guarded(successCallback, std::move(hit));
            return;
        }
    }
    // A forced download must also forget the texture in memory, or a later plain call would still
    // get the old one if this download fails.
    textureCaches_.erase(url);
    const std::optional<std::string> path = CachePath(cacheFileName);
    if (!path) {
        Guarded(successCallback, nullptr);
        return;
    }
    if (FileExists(*path)) {
        if (!forceDownload) {
            auto texture = std::make_shared<engine::Texture2D>(kTextureName, 1, 1);
            const std::optional<std::vector<uint8_t>> bytes = ReadAll(*path);
            if (bytes) texture->LoadImage(*bytes);
            // An unreadable or undecodable file is not reported to the caller: the texture is
            // destroyed, the file deleted and the download below takes over.
            if (bytes && !PlatformUtil::isBogus(texture.get())) {
                texture->Apply(false, true);
                textureCaches_[url] = texture;
                Guarded(successCallback, std::move(texture));
                return;
            }
            engine::DestroyAsset(texture);
        }
        RemoveFile(*path);
    }
    Get(url, inQueue, std::move(preCallback),
        [this, url, path = *path, callback = std::move(successCallback)](const std::vector<uint8_t>* body) {
            OnTextureBody(url, path, body, callback);
        },
        retryTime, timeout);
}

// Decodes the body and encodes it again as PNG. The check is made on those PNG bytes, and they,
// not the downloaded body, go to disk.
void NetworkTransfers::OnTextureBody(const std::string& url, const std::string& path,
                                     const std::vector<uint8_t>* body, const TextureCallback& callback) {
    if (!body) {
        Guarded(callback, nullptr);
        return;
    }
    auto texture = std::make_shared<engine::Texture2D>(kTextureName, 1, 1);
    texture->LoadImage(*body);
    const std::vector<uint8_t> png = texture->EncodeToPNG();
    if (PlatformUtil::isBogus(&png)) {
        engine::DestroyAsset(texture);
        Guarded(callback, nullptr);
        return;
    }
    texture->Apply(false, true);
    // The map keeps only a weak reference, and the strong one is moved to the callback below. If
    // the callback does not keep it, the entry expires and the next call turns to the disk file.
    textureCaches_[url] = texture;
    // A texture that cannot be cached is still answered; the next call downloads again.
    WriteCacheFile(path, png);
    Guarded(callback, std::move(texture));
}

// Destroys textures even while others still hold them; those holders must check IsLive. The files
// on disk stay, so a later GetTexture can load from them.
void NetworkTransfers::ClearTextureCache() {
    for (auto& [url, weak] : textureCaches_)
        if (std::shared_ptr<engine::Texture2D> texture = weak.lock()) engine::DestroyAsset(texture);
    textureCaches_.clear();
}

// Drops running and waiting requests without calling their callbacks. The flag is lowered by hand
// because a stopped runner never reaches its own last line; left true, it would keep later queued
// requests waiting for good.
void NetworkTransfers::Reset() {
    owner_.StopAllCoroutines();
    pendingQueue_.clear();
    queueRunning_ = false;
}

}  // namespace BX
