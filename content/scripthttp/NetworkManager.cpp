/*
 * Gives scripts their HTTP operations by wrapping each script function in a C++ callback and
 * starting a transfer with fixed attempts and time-outs. When the transfer answers, the callback
 * turns the body, path or texture pointer into a script value: Base64, raw bytes, UTF-8 text, a
 * path, a native object or nil. Textures take one more step, since the manager must keep them
 * alive for the scripts. The image upload first needs a key from the configuration and a PNG of
 * the texture, and answers nil at once when either is missing.
 */
#include "content/scripthttp/NetworkManager.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "content/files/HashUtil.h"
#include "content/scripthttp/Base64.h"
#include "foundation/config/GameConfig.h"
#include "foundation/debug/Debug.h"
#include "foundation/text/Utf16.h"

namespace BX {
namespace {

// These values serve every operation except LuaPostBody, which has its own pair below.
constexpr uint32_t kShortRetry = 2;
constexpr float kShortTimeout = 5;
constexpr float kLongTimeout = 15;
constexpr uint32_t kBodyRetry = 5;
constexpr float kBodyTimeout = 10;

// The string takes its length from the vector, so zero bytes in the body are kept.
std::string Bytes(const std::vector<uint8_t>& body) { return std::string(body.begin(), body.end()); }

// The body as text, malformed UTF-8 sequences replaced as the platform's decoder does.
std::string Utf8Text(const std::vector<uint8_t>& body) {
    // Well-formed text is returned byte for byte; only a body that fails the check takes the round
    // trip through UTF-16.
    const std::string raw = Bytes(body);
    if (Text::Utf16::IsWellFormed(raw)) return raw;
    return Text::Utf16::ToUtf8(Text::Utf16::FromUtf8(raw));
}

// The image upload key from the configuration file; nullopt (logged, without any
// value) when it is missing or not 8 characters.
std::optional<std::string> UploadKey() {
    Conf::GameConfig::CheckLoad();
    const Conf::OptionalText content = Conf::GameConfig::GetConfigContent();
    if (content) {
        // With exceptions off, malformed JSON yields a discarded value that is not an object, so
        // it ends in the same logged refusal as a missing key.
        const nlohmann::json root = nlohmann::json::parse(*content, nullptr, /*allow_exceptions=*/false);
        if (root.is_object()) {
            auto it = root.find(NetworkManager::kUploadKeySetting);
            // The type is tested before get, which would throw on a number or other non-string.
            // The length is counted in bytes, so a non-ASCII character counts more than once.
            if (it != root.end() && it->is_string() && it->get<std::string>().size() == NetworkManager::kUploadKeyLength)
                return it->get<std::string>();
        }
    }
    Debug::LogErrorFormat("[NetworkManager] the configuration has no usable \"{0}\"; the image upload is not sent",
                          NetworkManager::kUploadKeySetting);
    return std::nullopt;
}

}  // namespace

std::string NetworkManager::Md5Sum(const std::string& strToEncrypt) { return Util::HashUtil::Get(strToEncrypt); }

// Stores a strong reference before calling the script, because the script receives only a raw
// pointer and the transfers' memory cache holds only a weak one. Without the list the texture
// could go as soon as this call returns. A null texture reaches the script as nil and leaves the
// list alone.
void NetworkManager::HandToScript(const ScriptFunctionRef& fn, std::shared_ptr<engine::Texture2D> texture) {
    if (!texture) {
        CallScript(fn, nullptr);
        return;
    }
    // This is where the list shrinks, so scriptTextureCount can include destroyed textures until
    // the next non-null one arrives.
    std::erase_if(scriptTextures_, [](const auto& t) { return !engine::IsLive(t.get()); });
    // A memory cache hit delivers the same texture again; one reference is enough to hold it.
    if (std::find(scriptTextures_.begin(), scriptTextures_.end(), texture) == scriptTextures_.end())
        scriptTextures_.push_back(texture);
    CallScript(fn, NativeObject::Of(texture.get()));
}

void NetworkManager::LuaGetTexture(const std::string& url, const std::string& cacheFileName, bool /*inQueue*/,
                                   ScriptFunctionRef successCallback) {
    // A texture found in memory or on disk runs the lambda before this call returns, so the script
    // function must be ready to be called at once.
    GetTexture(url, cacheFileName, false, false, nullptr,
               [this, fn = std::move(successCallback)](std::shared_ptr<engine::Texture2D> texture) {
                   HandToScript(fn, std::move(texture));
               },
               kShortRetry, kLongTimeout);
}

void NetworkManager::LuaGet(const std::string& url, bool /*inQueue*/, ScriptFunctionRef successCallback) {
    Get(url, false, nullptr,
        [fn = std::move(successCallback)](const std::vector<uint8_t>* body) {
            // A failed request makes no call at all, while a successful one with an empty body
            // calls the script with an empty string.
            if (body) CallScript(fn, Util::Base64::Encode(*body));
        },
        kShortRetry, kShortTimeout);
}

void NetworkManager::LuaGetFile(const std::string& url, const std::string& cacheFileName, bool forceDownload,
                                bool inQueue, ScriptFunctionRef successCallback) {
    GetFile(url, cacheFileName, forceDownload, inQueue, nullptr,
            [fn = std::move(successCallback)](const std::string* path) {
                if (path)
                    CallScript(fn, *path);
                else
                    CallScript(fn, nullptr);
            },
            kShortRetry, kLongTimeout);
}

void NetworkManager::LuaPost(const std::string& url, const FormFields& parameters, bool /*inQueue*/,
                             ScriptFunctionRef successCallback) {
    Post(url, parameters, false, nullptr,
         [fn = std::move(successCallback)](const std::vector<uint8_t>* body) {
             // An empty body is still a body: the script gets an empty string, and nil only for a
             // failure.
             if (body)
                 CallScript(fn, Bytes(*body));
             else
                 CallScript(fn, nullptr);
         },
         kShortRetry, kShortTimeout);
}

void NetworkManager::LuaPostWithString(const std::string& url, const FormFields& parameters, bool /*inQueue*/,
                                       ScriptFunctionRef successCallback) {
    Post(url, parameters, false, nullptr,
         [fn = std::move(successCallback)](const std::vector<uint8_t>* body) {
             // Differs from LuaPost only here: malformed UTF-8 is replaced instead of being passed
             // through as raw bytes.
             if (body)
                 CallScript(fn, Utf8Text(*body));
             else
                 CallScript(fn, nullptr);
         },
         kShortRetry, kShortTimeout);
}

void NetworkManager::LuaPostBody(const std::string& url, const std::vector<uint8_t>& param, bool inQueue,
                                 ScriptFunctionRef successCallback) {
    // Sends the bytes as the whole body, with no form fields around them. PostBytes takes its
    // vector by value, so the caller's param is copied and may change afterwards.
    transfers_.PostBytes(url, param, "text/plain", inQueue, nullptr,
                         [fn = std::move(successCallback)](const std::vector<uint8_t>* body) {
                             if (body)
                                 CallScript(fn, Bytes(*body));
                             else
                                 CallScript(fn, nullptr);
                         },
                         kBodyRetry, kBodyTimeout);
}

void NetworkManager::UploadContent(const std::string& uerId, const std::string& path, const std::string& sourceString,
                                   ScriptFunctionRef successCallback, ScriptFunctionRef /*errorCallback*/) {
    // The configuration is loaded before UploadURL is read from it.
    Conf::GameConfig::CheckLoad();
    const FormFields fields = {{"user_id", uerId},
                               {"catalog", path},
                               {"base64_content", sourceString},
                               {"app_id", "11"},
                               {"filename", "source.png"}};
    Post(Conf::GameConfig::UploadURL().value_or(std::string()), fields, true, nullptr,
         [fn = std::move(successCallback)](const std::vector<uint8_t>* body) {
             // A failure and an empty answer look the same to the script: in both cases nothing is
             // called.
             if (body && !body->empty()) CallScript(fn, Utf8Text(*body));
         },
         kShortRetry, kShortTimeout);
}

void NetworkManager::LuaUploadImage(const std::string& url, const std::string& appid, const std::string& serverid,
                                    const engine::Texture2D* tex, bool /*inQueue*/, ScriptFunctionRef successCallback,
                                    ScriptFunctionRef /*errorCallback*/) {
    // The key is read on every upload, and before the texture is looked at, so a call lacking both
    // logs both errors.
    const std::optional<std::string> key = UploadKey();
    std::vector<uint8_t> png;
    if (!tex)
        Debug::LogError("[NetworkManager] LuaUploadImage: no texture");
    else
        png = tex->EncodeToPNG();
    // A null texture leaves png empty, so this one test covers a missing key, a missing texture
    // and a failed encoding. The script is answered here exactly once, before the function
    // returns.
    if (!key || png.empty()) {
        CallScript(successCallback, nullptr);
        return;
    }
    // The hashed text is the key between two copies of appid, with no separators: appid "11" gives
    // "11", the eight key characters, then "11".
    const std::string sign = Md5Sum(appid + *key + appid);
    // The three fields travel in the address; the multipart body has just the one photo section.
    const std::string address =
        url + UrlEncoding::ConcatFormFields({{"appid", appid}, {"serverid", serverid}, {"sign", sign}});
    std::vector<engine::MultipartFormSection> sections(1);
    sections[0].sectionName = "photo";
    sections[0].sectionData = std::move(png);
    sections[0].fileName = *key;
    sections[0].contentType = "image/png";
    Post(address, sections, false, nullptr,
         [fn = std::move(successCallback)](const std::vector<uint8_t>* body) {
             if (body)
                 CallScript(fn, Utf8Text(*body));
             else
                 CallScript(fn, nullptr);
         },
         kShortRetry, kLongTimeout);
}

}  // namespace BX
