#pragma once
// The machinery behind AbstractNetworkManager: requests sent at once or one at a time
// in a first-in first-out queue, each a step routine of the owning component, and the
// file and texture caches under the engine's persistent data folder. Main thread only.
//
// A request that fails, or whose callback throws, ends only itself: the queue runner
// goes on with the next record. Destroying the owner ends every routine, and no
// callback comes after that.
//
// Cache file names are confined to the persistent folder: empty names, absolute paths,
// "." or ".." segments, backslashes and NUL are refused with a logged error and a null
// answer. Cache files are written to a temporary file beside the target and renamed
// over it, so a reader never sees half a file.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/http/NetworkRequest.h"
#include "foundation/text/UrlEncoding.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/MultipartFormSection.h"
#include "platform/engine/SceneObject.h"

namespace BX {

using PreCallback = std::function<void()>;
// The response body, or null when every attempt failed.
using BodyCallback = std::function<void(const std::vector<uint8_t>* body)>;
// The cache file's path, or null.
using PathCallback = std::function<void(const std::string* path)>;
// The texture, or null.
using TextureCallback = std::function<void(std::shared_ptr<engine::Texture2D> texture)>;

struct NetworkRequestInternal {
    std::shared_ptr<Network::NetworkRequest> request;
    PreCallback preCallback;
    BodyCallback callback;
};

class NetworkTransfers {
public:
    static constexpr const char* kTextureName = "NetworkManager Cache Texture";

    explicit NetworkTransfers(engine::Component& owner) : owner_(owner) {}
    ~NetworkTransfers() { *self_ = nullptr; }
    NetworkTransfers(const NetworkTransfers&) = delete;
    NetworkTransfers& operator=(const NetworkTransfers&) = delete;

    void Send(NetworkRequestInternal req, bool inQueue);
    void Get(const std::string& url, bool inQueue, PreCallback preCallback, BodyCallback callback, uint32_t retryTime,
             float timeout);
    void Post(const std::string& url, const FormFields& formFields, bool inQueue, PreCallback preCallback,
              BodyCallback callback, uint32_t retryTime, float timeout);
    void Post(const std::string& url, const std::vector<engine::MultipartFormSection>& multipartFormSections,
              bool inQueue, PreCallback preCallback, BodyCallback callback, uint32_t retryTime, float timeout);
    // A raw body with its content type.
    void PostBytes(const std::string& url, std::vector<uint8_t> body, std::string contentType, bool inQueue,
                   PreCallback preCallback, BodyCallback callback, uint32_t retryTime, float timeout);
    void GetFile(const std::string& url, const std::string& cacheFileName, bool forceDownload, bool inQueue,
                 PreCallback preCallback, PathCallback callback, uint32_t retryTime, float timeout);
    void GetTexture(const std::string& url, const std::string& cacheFileName, bool forceDownload, bool inQueue,
                    PreCallback preCallback, TextureCallback successCallback, uint32_t retryTime, float timeout);
    void ClearTextureCache();
    void Reset();

    bool queueRunning() const { return queueRunning_; }
    size_t pendingCount() const { return pendingQueue_.size(); }
    // Requests between their start and their callback.
    size_t inFlightCount() const { return inFlight_; }

    // <persistent>/<cacheFileName>, or nullopt (logged) for a name that could leave the
    // folder or when the engine reports no persistent folder.
    static std::optional<std::string> CachePath(std::string_view cacheFileName);
    // Writes through a temporary file and a rename; false (logged) on any failure.
    static bool WriteCacheFile(const std::string& path, const std::vector<uint8_t>& bytes);

private:
    engine::Routine SendDirectly(NetworkRequestInternal req);
    engine::Routine SendInQueue();
    void OnTextureBody(const std::string& url, const std::string& path, const std::vector<uint8_t>* body,
                       const TextureCallback& callback);
    std::shared_ptr<engine::Texture2D> CachedTexture(const std::string& url);

    engine::Component& owner_;
    // Cleared when this object goes: a routine whose callback destroyed the owner
    // finishes without touching it.
    std::shared_ptr<NetworkTransfers*> self_ = std::make_shared<NetworkTransfers*>(this);
    std::map<std::string, std::weak_ptr<engine::Texture2D>, std::less<>> textureCaches_;
    std::deque<NetworkRequestInternal> pendingQueue_;
    bool queueRunning_ = false;
    size_t inFlight_ = 0;
};

}  // namespace BX
