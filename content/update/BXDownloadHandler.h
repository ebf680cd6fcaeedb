#pragma once
// Streams a response body straight into its target file through the caller's receive
// buffer, so a bundle is never held in memory. The file is always written from its start.
// Every byte written is hashed on the way, so the full check after the transfer needs no
// second read of the file for its MD5.
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "content/files/Md5Stream.h"
#include "platform/engine/WebRequest.h"

namespace BX::Util {

class BXDownloadHandler final : public engine::DownloadHandlerScript {
public:
    explicit BXDownloadHandler(std::span<uint8_t> buffer) : DownloadHandlerScript(buffer) {}
    ~BXDownloadHandler() override;

    // The file's write buffer, kept by the caller (one file at a time may use it); set
    // before OpenStream. Without one the handler makes its own at the first OpenStream.
    void SetWriteBuffer(std::span<char> buffer) { writeBuffer_ = buffer; }
    // Creates or truncates the target and zeroes both counters. false with the reason in
    // *error when the file cannot be opened. `resume` is ignored.
    bool OpenStream(const std::string& savePath, bool resume, std::string* error = nullptr);
    // Flushes and closes the file and zeroes both counters. false with the reason when a
    // write, the flush or the close failed.
    bool CloseStream(std::string* error = nullptr);

    const std::vector<uint8_t>* GetData() const override { return nullptr; }
    std::string GetText() const override { return {}; }
    // No data, a length of 0 or less, or a failed write: false (stop receiving).
    bool ReceiveData(const uint8_t* data, int dataLength) override;
    void ReceiveContentLength(uint64_t contentLength) override;
    // Bytes written / announced length; without an announced length, bytes written /
    // maxLength (the record's size), so a body sent without one still shows progress.
    float GetProgress() const override;

    int64_t receiveLength() const { return m_receiveLength; }
    int64_t totalLength() const { return m_totalLength; }

    // The most bytes the file may take (the record's size); a body that would go past it
    // stops the transfer, and nothing of it beyond the limit reaches the file. Negative:
    // no limit. Kept across OpenStream.
    int64_t maxLength = -1;
    // True once a chunk would have gone past maxLength; cleared by OpenStream.
    bool exceededMaxLength() const { return exceeded_; }
    // MD5 (lower-case hex) of exactly the bytes the file holds, set by a CloseStream that
    // succeeded; "" before, after a failed one and after OpenStream.
    const std::string& writtenHash() const { return writtenHash_; }

private:
    static constexpr size_t kWriteBufferSize = 1 << 20;

    std::FILE* m_FileStream = nullptr;
    std::span<char> writeBuffer_;     // the caller's, or ownWriteBuffer_
    std::vector<char> ownWriteBuffer_;
    // 64-bit: bundles over 2 GiB count right.
    int64_t m_receiveLength = 0;
    int64_t m_totalLength = 0;
    int writeErrno_ = 0;
    bool exceeded_ = false;
    Md5Stream hash_;
    std::string writtenHash_;
};

}  // namespace BX::Util
