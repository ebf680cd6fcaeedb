/*
 * Records each platform menu asked for under a rising id, hands later answers to the handler set
 * at that moment, and creates or registers the components that carry this on scene objects.
 */
#include "platform/sdk/SocialShare.h"

#include "platform/engine/Engine.h"
#include "platform/engine/ObjectTree.h"

namespace sdk::share {

int ShareMenu::ShowPlatformList(std::vector<PlatformType> platforms, const ShareContent& content, int x, int y) {
    ShareRequest request;
    request.reqID = nextReqID_++;
    request.platforms = std::move(platforms);
    request.content = content;
    request.x = x;
    request.y = y;
    requests_.push_back(std::move(request));
    return requests_.back().reqID;
}

// The id is passed on without a lookup in requests_, so the handler has to match it to what
// ShowPlatformList returned.
void ShareMenu::Answer(int reqID, ResponseState state, PlatformType type, const ResultTable& result) {
    if (!shareHandler) return;
    auto handler = shareHandler;  // the handler may replace itself
    handler(reqID, state, type, result);
}

// Channels made here share one root; the child is created on every call, with no search for an
// existing one.
engine::SceneObject* MakeShareConfiguration(const std::string& channel) {
    engine::SceneObject* root = engine::Engine::Current().Find("ShareConf");
    if (!root) root = engine::SceneObject::Create("ShareConf");
    engine::SceneObject* conf = engine::SceneObject::Create(channel, root);
    conf->AddComponent<ShareMenu>();
    conf->AddComponent<SharePrivacyConsent>();
    return conf;
}

// The factories ignore the JSON, so shareHandler has to be set from code afterwards.
void RegisterComponentTypes() {
    engine::ComponentTypes::Register("ShareMenu", [](engine::SceneObject& owner, const nlohmann::json&) -> engine::Component* {
        return owner.AddComponent<ShareMenu>();
    });
    engine::ComponentTypes::Register("SharePrivacyConsent",
                                     [](engine::SceneObject& owner, const nlohmann::json&) -> engine::Component* {
                                         return owner.AddComponent<SharePrivacyConsent>();
                                     });
}

}  // namespace sdk::share
