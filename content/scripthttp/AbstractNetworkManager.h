#pragma once
// BX::AbstractNetworkManager<T>: a component singleton on the shared host object that
// runs HTTP requests at once or one at a time in a queue, with file and texture caches
// under the persistent data folder (see NetworkTransfers.h). Its step routines are the
// component's: DestroyInstance stops them and their callbacks never come. Main thread only.
#include "content/scripthttp/NetworkTransfers.h"
#include "foundation/singleton/SingletonManager.h"

namespace BX {

template <class T>
class AbstractNetworkManager : public SingletonManager<T> {
public:
    // retryTime: attempts on the request's own host; timeout: seconds per attempt.
    void Send(NetworkRequestInternal req, bool inQueue) { transfers_.Send(std::move(req), inQueue); }
    void Get(const std::string& url, bool inQueue, PreCallback preCallback, BodyCallback callback, uint32_t retryTime,
             float timeout) {
        transfers_.Get(url, inQueue, std::move(preCallback), std::move(callback), retryTime, timeout);
    }
    void Post(const std::string& url, const FormFields& formFields, bool inQueue, PreCallback preCallback,
              BodyCallback callback, uint32_t retryTime, float timeout) {
        transfers_.Post(url, formFields, inQueue, std::move(preCallback), std::move(callback), retryTime, timeout);
    }
    void Post(const std::string& url, const std::vector<engine::MultipartFormSection>& multipartFormSections,
              bool inQueue, PreCallback preCallback, BodyCallback callback, uint32_t retryTime, float timeout) {
        transfers_.Post(url, multipartFormSections, inQueue, std::move(preCallback), std::move(callback), retryTime,
                        timeout);
    }
    // A cached file download: the callback gets the file's path, at once when the file
    // is there and no download is forced.
    void GetFile(const std::string& url, const std::string& cacheFileName, bool forceDownload, bool inQueue,
                 PreCallback preCallback, PathCallback callback, uint32_t retryTime, float timeout) {
        transfers_.GetFile(url, cacheFileName, forceDownload, inQueue, std::move(preCallback), std::move(callback),
                           retryTime, timeout);
    }
    // A cached texture download: memory cache (weak, by address), then the cache file,
    // then the network; the first two answer at once. The placeholder image is never
    // answered, and a cache file holding it (or no image) is deleted.
    void GetTexture(const std::string& url, const std::string& cacheFileName, bool forceDownload, bool inQueue,
                    PreCallback preCallback, TextureCallback successCallback, uint32_t retryTime, float timeout) {
        transfers_.GetTexture(url, cacheFileName, forceDownload, inQueue, std::move(preCallback),
                              std::move(successCallback), retryTime, timeout);
    }
    void ClearTextureCache() { transfers_.ClearTextureCache(); }
    void Reset() { transfers_.Reset(); }
    // No request in flight and none queued.
    bool transfersIdle() const { return transfers_.inFlightCount() == 0 && transfers_.pendingCount() == 0; }

protected:
    NetworkTransfers transfers_{*this};
};

}  // namespace BX
