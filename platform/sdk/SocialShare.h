#pragma once
// Stand-in for the social-sharing SDK: the components that sit on a share configuration
// object of the scene ("/ShareConf/<channel>"), the share content record and the result
// handler. Nothing is shared anywhere: a platform menu shown is recorded as a request,
// and its outcome is what a test (or the headless client) answers with Answer.
//
// Main thread only, like the engine's components it extends.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/SceneObject.h"

namespace sdk::share {

// The SDK's platform codes (only those the game offers are named).
enum class PlatformType : int { Unknown = 0, SinaWeibo = 1, QZone = 6, WeChat = 22, WeChatMoments = 23, QQ = 24 };

// The outcome of a share request as the SDK reports it.
enum class ResponseState : int { Begin = 0, Success = 1, Fail = 2, Cancel = 3, BeginUPLoad = 4 };

// The kind of content shared.
enum class ContentType : int { Auto = 0, Text = 1, Image = 2, Webpage = 4, Music = 5, Video = 6, File = 8 };

// The SDK's result table: a JSON object (members as the SDK gives them, e.g.
// "error_code" and "error_msg" for a failure).
using ResultTable = nlohmann::ordered_json;

// Called with the request id, the outcome, the platform and the result table.
using ResultHandler = std::function<void(int reqID, ResponseState state, PlatformType type, const ResultTable& result)>;

class ShareContent {
public:
    void SetText(std::string v) { text_ = std::move(v); }
    void SetImagePath(std::string v) { imagePath_ = std::move(v); }
    void SetTitle(std::string v) { title_ = std::move(v); }
    void SetComment(std::string v) { comment_ = std::move(v); }
    void SetShareType(ContentType v) { type_ = v; }

    const std::string& Text() const { return text_; }
    const std::string& ImagePath() const { return imagePath_; }
    const std::string& Title() const { return title_; }
    const std::string& Comment() const { return comment_; }
    ContentType ShareType() const { return type_; }

private:
    std::string text_, imagePath_, title_, comment_;
    ContentType type_ = ContentType::Auto;
};

// One platform menu the game asked for.
struct ShareRequest {
    int reqID = 0;
    std::vector<PlatformType> platforms;
    ShareContent content;
    int x = 0, y = 0;
};

// The sharing component. The game sets shareHandler and shows the platform menu.
class ShareMenu : public engine::Component {
public:
    ResultHandler shareHandler;

    // Shows the menu of the platforms (recorded) at the screen position; the result
    // comes later through shareHandler. Returns the request id (1, 2, 3...).
    int ShowPlatformList(std::vector<PlatformType> platforms, const ShareContent& content, int x, int y);

    const std::vector<ShareRequest>& Requests() const { return requests_; }

    // The SDK's answer to a request: calls the handler set now (nothing when none).
    void Answer(int reqID, ResponseState state, PlatformType type, const ResultTable& result);

private:
    std::vector<ShareRequest> requests_;
    int nextReqID_ = 1;
};

// The privacy component: the game reports whether the user granted the SDK's privacy
// policy; every report is recorded.
class SharePrivacyConsent : public engine::Component {
public:
    void SubmitPolicyGrantResult(bool granted) { submissions_.push_back(granted); }
    const std::vector<bool>& Submissions() const { return submissions_; }

private:
    std::vector<bool> submissions_;
};

// Builds the share configuration object of a channel as a scene carries it:
// "ShareConf" (a root, made when missing) with a child named channel that holds a
// ShareMenu and a SharePrivacyConsent. Returns the child.
engine::SceneObject* MakeShareConfiguration(const std::string& channel);

// Registers the two components as object-tree component types "ShareMenu" and
// "SharePrivacyConsent", so scene files can carry share configuration objects.
void RegisterComponentTypes();

}  // namespace sdk::share
