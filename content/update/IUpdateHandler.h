#pragma once
// The contract between the hot updater and its screen. The updater raises these on the
// main thread from its step routines; prompts (OnBeginDownloadBundles,
// OnDownloadBundlesError, OnUpdateError) are answered by setting the updater's Continue.
#include <optional>
#include <string>

namespace BX::Util {

class IUpdateHandler {
public:
    virtual ~IUpdateHandler() = default;

    virtual void OnBeginUpdate() = 0;   // never raised
    virtual void OnCheckUpdate() = 0;   // never raised
    // A BXGameUpdater::ErrorCode; never raised.
    virtual void OnBreakUpdate(int error) = 0;
    // Offline game: the server names a new application.
    virtual void OnApplicationUpdate(const std::string& url, const std::string& message) = 0;
    // Online game: the server demands a new application; the update stops for good.
    virtual void OnApplicationForceUpdate(const std::string& url, const std::string& message) = 0;
    // Once before the downloads, with the file count and their total size in MiB.
    virtual void OnBeginDownloadBundles(int totalFile, float totalMegabytes) = 0;
    // Every frame while the downloader runs without error.
    virtual void OnDownloadBundlesProgressChanged(int currentIndex, float progress, float totalProgress) = 0;
    // A BundleDownloader::ErrorCode.
    virtual void OnDownloadBundlesError(int error) = 0;
    virtual void OnFinishDownloadBundles() = 0;
    // A BXGameUpdater::ErrorCode; the failed step runs again after Continue.
    virtual void OnUpdateError(int error) = 0;
    virtual void OnReceiveServerCommand(const std::string& command) = 0;
    // Once, at the end of a successful update.
    virtual void OnFinishUpdate() = 0;
    // A non-empty result replaces the configured channel.
    virtual std::optional<std::string> GetPackChannel() = 0;
};

}  // namespace BX::Util
