#pragma once
// BX::NetworkManager: the scripts' HTTP calls. Each operation has fixed attempts and
// time-outs and answers one script function with one value (none when it is nil):
//
//   LuaGetTexture      2 x 15 s, at once      the texture (a native Texture2D) or nil
//   LuaGet             2 x  5 s, at once      the body as Base64; no call without a body
//   LuaGetFile         2 x 15 s, inQueue      the cache file's path or nil
//   LuaPost            2 x  5 s, at once      the body's bytes (a string) or nil
//   LuaPostWithString  2 x  5 s, at once      the body as UTF-8 text or nil
//   LuaPostBody        5 x 10 s, inQueue      the body's bytes or nil
//   UploadContent      2 x  5 s, queued       the body as UTF-8 text; no call for none or ""
//   LuaUploadImage     2 x 15 s, at once      the body as UTF-8 text or nil
//
// errorCallback is accepted and never called. A cache answers inside the operation's
// own call; everything else later, on the main thread.
//
// Textures handed to scripts stay alive until they are destroyed (engine::DestroyAsset,
// what the scripts' Destroy does): the manager holds them for the scripts, while its
// memory cache only watches them.
//
// The image upload is signed with an 8-character key shared with the receiving server.
// It is read from the configuration file's "ImageUploadKey" and never logged; without it
// the upload is not sent and the answer is nil.
#include <memory>
#include <string>
#include <vector>

#include "content/scripthttp/AbstractNetworkManager.h"
#include "platform/script/ScriptFunction.h"

namespace BX {

class NetworkManager final : public AbstractNetworkManager<NetworkManager> {
public:
    static constexpr const char* kUploadKeySetting = "ImageUploadKey";
    static constexpr size_t kUploadKeyLength = 8;

    void LuaGetTexture(const std::string& url, const std::string& cacheFileName, bool inQueue,
                       ScriptFunctionRef successCallback);
    void LuaGet(const std::string& url, bool inQueue, ScriptFunctionRef successCallback);
    void LuaGetFile(const std::string& url, const std::string& cacheFileName, bool forceDownload, bool inQueue,
                    ScriptFunctionRef successCallback);
    void LuaPost(const std::string& url, const FormFields& parameters, bool inQueue, ScriptFunctionRef successCallback);
    void LuaPostWithString(const std::string& url, const FormFields& parameters, bool inQueue,
                           ScriptFunctionRef successCallback);
    void LuaPostBody(const std::string& url, const std::vector<uint8_t>& param, bool inQueue,
                     ScriptFunctionRef successCallback);
    void UploadContent(const std::string& uerId, const std::string& path, const std::string& sourceString,
                       ScriptFunctionRef successCallback, ScriptFunctionRef errorCallback);
    void LuaUploadImage(const std::string& url, const std::string& appid, const std::string& serverid,
                        const engine::Texture2D* tex, bool inQueue, ScriptFunctionRef successCallback,
                        ScriptFunctionRef errorCallback);

    // MD5 of the text's UTF-8 bytes, 32 lower-case hexadecimal digits.
    static std::string Md5Sum(const std::string& strToEncrypt);

    // Textures held for the scripts (destroyed ones are dropped as new ones come).
    size_t scriptTextureCount() const { return scriptTextures_.size(); }

private:
    void HandToScript(const ScriptFunctionRef& fn, std::shared_ptr<engine::Texture2D> texture);

    std::vector<std::shared_ptr<engine::Texture2D>> scriptTextures_;
};

}  // namespace BX
