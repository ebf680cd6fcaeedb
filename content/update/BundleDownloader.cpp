#include "content/update/BundleDownloader.h"

#include <algorithm>
#include <cmath>

#include "content/update/BXDownloadHandler.h"
#include "foundation/debug/Debug.h"
#include "foundation/framedriver/YieldHelper.h"
#include "foundation/text/UrlEncoding.h"
#include "platform/engine/Engine.h"

namespace BX::Bundle {

void BundleDownloader::SetURLs(std::vector<std::string> cdnUrls, std::string relativePath) {
    m_CDNUrls = std::move(cdnUrls);
    m_RelativePath = std::move(relativePath);
}

void BundleDownloader::SetContinue(bool value) {
    m_Continue = value;
    if (value) m_Error = ErrorCode::None;
}

std::string BundleDownloader::GetNextDownloadURL(const BundleData& bundleData) {
    int32_t last = static_cast<int32_t>(m_CDNUrls.size()) - 1;
    m_CurrentCDNIndex = std::max(0, std::min(m_CurrentCDNIndex, last));
    std::string base = m_CDNUrls.empty() ? std::string() : m_CDNUrls[static_cast<size_t>(m_CurrentCDNIndex)];
    // The name is one path segment: a space, '#', '?' or '%' in it is escaped, or the
    // address would be refused or name another file.
    return base + "/" + m_RelativePath + "/" + UrlEncoding::EscapeDataString(bundleData.NameForDownload);
}

float BundleDownloader::CurrentProgress() const {
    if (m_Phase == DownloadPhase::Done) return 1.0f;
    if (m_Phase != DownloadPhase::Downloading) return 0.0f;
    if (m_FileStage > 0) return 1.0f;
    if (!m_Request) return 0.0f;
    if (m_Request->isDone()) return 1.0f;
    return std::clamp(m_Request->downloadProgress(), 0.0f, 1.0f);
}

float BundleDownloader::TotalProgress() const {
    if (m_Phase == DownloadPhase::Done) return 1.0f;
    if (m_Phase != DownloadPhase::Downloading) return 0.0f;
    // A counted file is in m_DownloadedSize already.
    float current = m_FileStage == 2 ? 0.0f : CurrentProgress() * static_cast<float>(m_CurrentFileSize);
    float v = (current + static_cast<float>(m_DownloadedSize)) / static_cast<float>(m_TotalFileSize);
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

engine::Routine BundleDownloader::Download(std::vector<BundleDataRef> bundleDataList) {
    // Counts start afresh for every list (a second list in one process reports its own).
    m_TotalFileCount = static_cast<int32_t>(bundleDataList.size());
    m_TotalFileSize = 0;
    m_DownloadedSize = 0;
    for (const auto& b : bundleDataList) m_TotalFileSize += b->FileSize;
    if (m_TotalFileSize <= 0) m_TotalFileSize = 1;
    m_CurrentFileIndex = 0;

    while (m_CurrentFileIndex < m_TotalFileCount) {
        m_Phase = DownloadPhase::Downloading;
        m_Error = ErrorCode::None;
        m_CurrentCDNIndex = 0;
        m_FileStage = 0;
        BundleDataRef record = bundleDataList[static_cast<size_t>(m_CurrentFileIndex)];
        m_CurrentFileSize = record->FileSize;
        for (;;) {
            co_yield DownloadBundle(record);
            // Every base answered with an HTTP error: the retry stays on the last one.
            bool basesRanOut = false;
            if (m_Error == ErrorCode::CDNError) {
                ++m_CurrentCDNIndex;
                if (m_CurrentCDNIndex < static_cast<int32_t>(m_CDNUrls.size())) {
                    Debug::Log("FallBack to Next CDN:" + GetNextDownloadURL(*record));
                    m_Phase = DownloadPhase::Downloading;
                    m_Error = ErrorCode::None;
                    co_yield nullptr;
                    continue;
                }
                m_Error = ErrorCode::Network;
                basesRanOut = true;
            }
            if (m_Error != ErrorCode::None) {
                const bool nextBase = m_Error == ErrorCode::Network && !basesRanOut && m_CDNUrls.size() > 1;
                m_FileStage = 0;
                m_Phase = DownloadPhase::Pause;
                m_Continue = false;
                while (!m_Continue) co_yield nullptr;
                if (nextBase) {
                    m_CurrentCDNIndex = (m_CurrentCDNIndex + 1) % static_cast<int32_t>(m_CDNUrls.size());
                    Debug::Log("[BundleDownloader] Retry on the next CDN: " + GetNextDownloadURL(*record));
                }
                m_Phase = DownloadPhase::Downloading;
                m_Error = ErrorCode::None;
                co_yield nullptr;
                continue;
            }
            break;
        }
        m_DownloadedSize += record->FileSize;
        m_FileStage = 2;
        ++m_FilesDownloaded;
        co_yield Yield::YieldHelper::GetWaitForSeconds(0.1f);
        ++m_CurrentFileIndex;
    }
    m_FileStage = 0;
    m_Phase = DownloadPhase::Done;
}

engine::Routine BundleDownloader::DownloadBundle(BundleDataRef bundleData) {
    // Names come from a server: a name that could leave the staging folder (or the CDN
    // directory) never reaches a path.
    if (!BundleData::IsSafeName(bundleData->Name) || !BundleData::IsSafeName(bundleData->NameForDownload)) {
        Debug::LogErrorFormat("[BundleDownloader] Refused unsafe bundle name: {0}.", bundleData->Name);
        m_Error = ErrorCode::CreateFile;
        co_return;
    }
    if (m_CDNUrls.empty()) {
        // Without a base the address would be a bare path, which names a local file.
        Debug::LogErrorFormat("[BundleDownloader] WebRequest Error: {0}, Message: {1}.", bundleData->NameForDownload,
                              "no CDN address");
        m_Error = ErrorCode::Network;
        co_return;
    }
    std::string url = GetNextDownloadURL(*bundleData);
    std::string target = BundleConstants::GetDownloadBundlePath(bundleData->Name);

    std::fill(s_DownloadBuffer.begin(), s_DownloadBuffer.end(), uint8_t{0});
    auto handler = std::make_shared<Util::BXDownloadHandler>(std::span<uint8_t>(s_DownloadBuffer));
    handler->SetWriteBuffer(s_WriteBuffer);
    // A body longer than the record can never pass its check: it is not written past
    // the record's size (a wrong or endless answer must not fill the device).
    handler->maxLength = std::max<int64_t>(0, bundleData->FileSize);
    if (!handler->OpenStream(target, false)) {
        m_Error = ErrorCode::CreateFile;
        co_return;
    }

    m_Request = std::make_unique<engine::WebRequest>(url, "GET");
    m_Request->SetDownloadHandler(handler);
    m_Request->SendWebRequest();
    uint64_t lastBytes = 0;
    float lastChange = engine::Time::unscaledTime();
    bool stalled = false;
    while (!m_Request->isDone()) {
        co_yield nullptr;
        if (m_Request->isDone()) break;
        float now = engine::Time::unscaledTime();
        if (m_Request->downloadedBytes() != lastBytes) {
            lastBytes = m_Request->downloadedBytes();
            lastChange = now;
        } else if (now - lastChange >= stallTimeout) {
            stalled = true;
            m_Request->Abort();
        }
    }

    ErrorCode result;
    std::string why;
    const bool tooLong = handler->exceededMaxLength();
    // The request and the handler stay until the end: progress reads the fetched file
    // as whole while it is checked.
    if (m_Request->isDone() && !m_Request->isNetworkError() && !m_Request->isHttpError() && !tooLong) m_FileStage = 1;
    if (!handler->CloseStream(&why)) {
        Debug::LogErrorFormat("[BundleDownloader] BXDownloadHandler Save Download File Error: {0}, Message: {1}.",
                              bundleData->Name, why);
        result = ErrorCode::WriteFile;
    } else if (m_Request->isHttpError() || (tooLong && m_Request->responseCode() >= 400)) {
        // An error page longer than the file is still the CDN's error.
        Debug::LogErrorFormat("[BundleDownloader] CDN Error: {0}, Code: {1}.", url, m_Request->responseCode());
        result = ErrorCode::CDNError;
    } else if (tooLong) {
        Debug::LogErrorFormat("[BundleDownloader] Downloaded File CRC Mismatch: {0}.", bundleData->Name);
        result = ErrorCode::CRCMismatch;
    } else if (m_Request->isDone() && !m_Request->isNetworkError() && m_Request->error().empty()) {
        co_yield Yield::YieldHelper::GetWaitForSeconds(0.1f);
        bundleData->Location = BundleLocation::Download;
        // The full check: size on disk, MD5 (taken while the bytes were written, the same
        // digest as a read of the file) and, for a bundle, that it opens.
        if (!bundleData->IsBundleValid(CheckFull, handler->writtenHash())) {
            Debug::LogErrorFormat("[BundleDownloader] Downloaded File CRC Mismatch: {0}.", bundleData->Name);
            result = ErrorCode::CRCMismatch;
        } else {
            result = ErrorCode::None;
        }
    } else {
        std::string error = stalled ? "no data received for " + FloatToString(stallTimeout) + " s" : m_Request->error();
        Debug::LogErrorFormat("[BundleDownloader] WebRequest Error: {0}, Message: {1}.", bundleData->NameForDownload,
                              error);
        result = ErrorCode::Network;
    }
    m_Error = result;
    m_Request->Abort();
    m_Request->Dispose();
    m_Request.reset();
}

}  // namespace BX::Bundle
