/*
 * Turns a file address into a decoded WAV clip. Sending only schedules the work with the engine;
 * the completion callback then checks the address, reads the whole file and gives the bytes to
 * ParseWav. It leaves either a clip or an error text, with a flag that tells a failed read from a
 * failed decode.
 */
#include "platform/audio/AudioClipRequest.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "platform/engine/Engine.h"

namespace audio {
namespace {
constexpr std::string_view kFileScheme = "file://";
}  // namespace

std::shared_ptr<AudioClipRequest> AudioClipRequest::GetAudioClip(std::string url, AudioType type) {
    return std::shared_ptr<AudioClipRequest>(new AudioClipRequest(std::move(url), type));
}

std::shared_ptr<engine::AsyncOperation> AudioClipRequest::SendWebRequest() {
    if (op_) return op_;
    op_ = std::make_shared<engine::AsyncOperation>();
    // The engine keeps the request alive until it completes, even when the caller lets
    // go of it first.
    engine::Engine::Current().CompleteAfterFrames(op_, 1, [self = shared_from_this()] { self->Finish(); });
    return op_;
}

void AudioClipRequest::Finish() {
    done_ = true;
    auto fail = [this](bool network, std::string why) {
        networkError_ = network;
        error_ = std::move(why);
    };
    if (url_.compare(0, kFileScheme.size(), kFileScheme) != 0) return fail(true, "Only local file addresses can be read");
    const std::string path = url_.substr(kFileScheme.size());
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos)
        return fail(true, "Malformed file address");
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || !std::filesystem::is_regular_file(path, ec)) return fail(true, "Cannot read file");
    if (size > kMaxFileBytes) return fail(true, "File too large");
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) return fail(true, "Cannot read file");
    // Tested after the read, so a missing MPEG file ends as a network error and a readable one as
    // a decode error.
    if (type_ != AudioType::WAV) return fail(false, "Cannot decode audio of this type");
    std::string why;
    auto format = ParseWav(bytes, &why);
    if (!format) return fail(false, "Cannot decode audio: " + why);
    // The clip is named after the file without folder or extension: "/a/b.wav" gives "b".
    clip_ = std::make_shared<AudioClip>(std::filesystem::path(path).stem().string(), *format);
}

}  // namespace audio
