#pragma once
// Fetches the bundle files the hot updater found changed, one after the other, from an
// ordered list of CDN bases into the download (staging) folder, and checks each file in
// full before it counts. An HTTP error moves the file to the next base; any other error
// pauses until the owner acknowledges it through Continue. After a network error
// (refused, reset, cut, stalled) the acknowledged retry goes to the next base, wrapping
// to the first, so one dead CDN never holds the update while another is healthy; the
// other errors retry on the same base. The owner starts Download on a step-routine
// manager and polls Phase, Error and the progress every frame.
//
// File address: base + "/" + relative path + "/" + NameForDownload (percent-escaped as
// one path segment); target: the download folder + Name. Main thread only; one file at
// a time through one shared 256 KiB buffer.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "content/bundles/BundleData.h"
#include "foundation/singleton/Singleton.h"
#include "platform/engine/Routine.h"
#include "platform/engine/WebRequest.h"

namespace BX::Bundle {

class BundleDownloader : public Singleton<BundleDownloader> {
public:
    enum class DownloadPhase : int32_t { Prepare = 0, Downloading = 1, Pause = 2, Done = 3 };
    enum class ErrorCode : int32_t { None = 0, CRCMismatch = 1, CreateFile = 2, WriteFile = 3, Network = 4, CDNError = 5 };

    static constexpr int c_BufferSize = 262144;
    static constexpr int c_MaxRetryTimes = 10;  // declared by the protocol, not used
    // A transfer that receives nothing for this long (unscaled seconds) is aborted as a
    // network error, so a stalled CDN never holds the update forever.
    static constexpr float c_DefaultStallTimeout = 30.0f;

    void SetURLs(std::vector<std::string> cdnUrls, std::string relativePath);

    // Downloads every record of the list in order (step routine).
    engine::Routine Download(std::vector<BundleDataRef> bundleDataList);
    // Fetches, saves and checks one file (run inside Download).
    engine::Routine DownloadBundle(BundleDataRef bundleData);
    // The record's address on the CDN in use; clamps the CDN index into the list.
    std::string GetNextDownloadURL(const BundleData& bundleData);

    bool Continue() const { return m_Continue; }
    // true also clears Error; false never does.
    void SetContinue(bool value);

    DownloadPhase Phase() const { return m_Phase; }
    ErrorCode Error() const { return m_Error; }
    int32_t CurrentFileIndex() const { return m_CurrentFileIndex; }
    int32_t TotalFileCount() const { return m_TotalFileCount; }
    int64_t CurrentFileSize() const { return m_CurrentFileSize; }
    int64_t TotalFileSize() const { return m_TotalFileSize; }
    int64_t DownloadedSize() const { return m_DownloadedSize; }
    int32_t CurrentCDNIndex() const { return m_CurrentCDNIndex; }
    // 0..1. The current file reads 1 from the end of its transfer until the next file
    // starts (it no longer drops to 0 while it is checked), and TotalProgress counts it
    // once: bytes of the files counted, plus the current file's share.
    float CurrentProgress() const;
    float TotalProgress() const;
    // A transfer of the current file is running.
    bool Transferring() const { return m_Request && !m_Request->isDone(); }
    // The current file was fetched and is being checked (the wait before its full check
    // included).
    bool Checking() const { return m_FileStage == 1; }
    // Files that passed their check in this process, over every list.
    int32_t FilesDownloaded() const { return m_FilesDownloaded; }

    float stallTimeout = c_DefaultStallTimeout;

    static std::span<uint8_t> SharedBuffer() { return s_DownloadBuffer; }

private:
    DownloadPhase m_Phase = DownloadPhase::Prepare;
    ErrorCode m_Error = ErrorCode::None;
    int32_t m_CurrentFileIndex = 0;
    int32_t m_TotalFileCount = 0;
    int64_t m_CurrentFileSize = 0;
    int64_t m_TotalFileSize = 0;
    bool m_Continue = true;
    std::vector<std::string> m_CDNUrls;
    std::string m_RelativePath;
    int32_t m_CurrentCDNIndex = 0;
    std::unique_ptr<engine::WebRequest> m_Request;
    int64_t m_DownloadedSize = 0;
    // Where the current file is: 0 not fetched yet, 1 fetched (being checked), 2 counted.
    int m_FileStage = 0;
    int32_t m_FilesDownloaded = 0;

    static inline std::array<uint8_t, c_BufferSize> s_DownloadBuffer{};
    // The file writer's buffer, shared the same way (no allocation per file).
    static inline std::array<char, 1 << 20> s_WriteBuffer{};
};

}  // namespace BX::Bundle
