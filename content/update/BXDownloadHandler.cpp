/*
 * Writes received chunks to a file and hashes the same bytes. OpenStream resets the state,
 * ReceiveData appends until a chunk is refused, and CloseStream reports the first error or
 * publishes the digest.
 */
#include "content/update/BXDownloadHandler.h"

#include <cerrno>
#include <cstring>

namespace BX::Util {

BXDownloadHandler::~BXDownloadHandler() {
    if (m_FileStream) std::fclose(m_FileStream);
}

bool BXDownloadHandler::OpenStream(const std::string& savePath, bool /*resume*/, std::string* error) {
    if (m_FileStream) std::fclose(m_FileStream);
    m_receiveLength = 0;
    m_totalLength = 0;
    writeErrno_ = 0;
    exceeded_ = false;
    writtenHash_.clear();
    hash_.Reset();
    m_FileStream = std::fopen(savePath.c_str(), "wb");
    if (!m_FileStream) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    // A transfer hands over its chunks as they come off the socket, often a few KiB
    // each: gathered here, they reach the file in a few large writes.
    if (writeBuffer_.empty()) {
        ownWriteBuffer_.resize(kWriteBufferSize);
        writeBuffer_ = ownWriteBuffer_;
    }
    // setvbuf has to come before any other operation on the stream, and the buffer must stay alive
    // until fclose.
    std::setvbuf(m_FileStream, writeBuffer_.data(), _IOFBF, writeBuffer_.size());
    return true;
}

bool BXDownloadHandler::CloseStream(std::string* error) {
    int err = writeErrno_;
    bool wasOpen = m_FileStream != nullptr;
    if (m_FileStream) {
        // The first error wins, and an errno of 0 becomes EIO so that a failure cannot pass for
        // success.
        if (std::fflush(m_FileStream) != 0 && !err) err = errno ? errno : EIO;
        if (std::fclose(m_FileStream) != 0 && !err) err = errno ? errno : EIO;
        m_FileStream = nullptr;
    }
    // The digest stands for the file only when every byte reached it.
    std::string digest = hash_.Finish();
    // Without wasOpen a second CloseStream would replace the digest of the finished file.
    if (wasOpen && !err) writtenHash_ = std::move(digest);
    m_receiveLength = 0;
    m_totalLength = 0;
    writeErrno_ = 0;
    if (err) {
        if (error) *error = std::strerror(err);
        return false;
    }
    return true;
}

bool BXDownloadHandler::ReceiveData(const uint8_t* data, int dataLength) {
    if (!data || dataLength <= 0) return false;
    if (!m_FileStream || writeErrno_) return false;
    // With a limit of 100 and 90 received, a chunk of 10 passes and one of 11 is refused whole.
    if (maxLength >= 0 && dataLength > maxLength - m_receiveLength) {
        exceeded_ = true;
        return false;
    }
    size_t n = static_cast<size_t>(dataLength);
    if (std::fwrite(data, 1, n, m_FileStream) != n) {
        // Kept until CloseStream, so later chunks are refused too.
        writeErrno_ = errno ? errno : EIO;
        return false;
    }
    m_receiveLength += dataLength;
    hash_.Update({data, n});
    return true;
}

void BXDownloadHandler::ReceiveContentLength(uint64_t contentLength) {
    m_totalLength = contentLength > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(contentLength);
}

float BXDownloadHandler::GetProgress() const {
    int64_t total = m_totalLength > 0 ? m_totalLength : maxLength;
    if (total <= 0) return 0.0f;
    return static_cast<float>(static_cast<double>(m_receiveLength) / static_cast<double>(total));
}

}  // namespace BX::Util
