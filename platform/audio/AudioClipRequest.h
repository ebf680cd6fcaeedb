#pragma once
// Loading a clip from a file address ("file:///abs/path.wav"), as an asynchronous
// request a step routine waits on. Headless only local files are reachable: any other
// address ends as a network error. The file is read when the request completes, one
// frame after it was sent. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/engine/Routine.h"

namespace audio {

class AudioClipRequest : public std::enable_shared_from_this<AudioClipRequest> {
public:
    // Files above this size are refused (a voice message is far smaller).
    static constexpr uintmax_t kMaxFileBytes = 64u << 20;

    static std::shared_ptr<AudioClipRequest> GetAudioClip(std::string url, AudioType type);

    // Starts the request (once; later calls give the same operation).
    std::shared_ptr<engine::AsyncOperation> SendWebRequest();

    const std::string& url() const { return url_; }
    AudioType audioType() const { return type_; }
    bool isDone() const { return done_; }
    // True when the file could not be reached or read (a bad address, a missing or
    // oversized file).
    bool isNetworkError() const { return networkError_; }
    // Why the request failed: "" when it gave a clip.
    const std::string& error() const { return error_; }
    // The clip, once done; null when the file could not be read or decoded.
    std::shared_ptr<AudioClip> clip() const { return clip_; }

private:
    AudioClipRequest(std::string url, AudioType type) : url_(std::move(url)), type_(type) {}
    void Finish();

    std::string url_;
    AudioType type_;
    std::shared_ptr<engine::AsyncOperation> op_;
    bool done_ = false;
    bool networkError_ = false;
    std::string error_;
    std::shared_ptr<AudioClip> clip_;
};

}  // namespace audio
