#pragma once
// The update screen: the component on "UIRoot/UpdatePanel" that is the hot updater's
// IUpdateHandler. It shows the update's state in one text line, a tip panel with one
// button for errors (retry) and for a forced application update (open the address, quit),
// and answers the updater's prompts by setting BXGameUpdater::Continue. On the finished
// update it raises event 12; it then doubles as the loading screen: event 13 sets the
// text, event 14 the progress bar (0..100), event 15 hides the panel. During the
// downloads the bar follows the bytes of the whole update (the overall progress), so it
// moves while bytes arrive.
//
// Its widgets are fields set by whoever builds the panel; fields left null are looked up
// by child name at Awake (see CreatePanel for the names). Main thread only.
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "content/update/IUpdateHandler.h"
#include "foundation/events/EventArgs.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/UI.h"

namespace varnelo {

class GameUpdateMgr : public engine::Component, public BX::Util::IUpdateHandler {
public:
    static constexpr const char* K_ALWAYS_CANCEL = "kAlwaysCancel";
    static constexpr const char* K_ABSERVER = "kABServer";  // declared, not used
    static constexpr const char* kPanelPath = "UIRoot/UpdatePanel";

    // Builds "UIRoot/UpdatePanel" (and "UIRoot" when the scene has none) with its widgets:
    //   StateText (Text), ProgressBar (Slider 0..100),
    //   TipPanel { TipContent (Text), TipButton (Button) { TipButtonText (Text) } },
    //   DebugPanel { ABServerInput (InputField), OkButton, CancelButton, AlwaysCancelButton }
    // and adds the screen to it last. Returns the screen.
    static GameUpdateMgr* CreatePanel(engine::SceneObject* uiRoot = nullptr);
    // Leaves the updater when it is still its handler, also for a screen that never woke
    // (one on an inactive object gets no OnDestroy).
    ~GameUpdateMgr() override;
    // Registers the object-tree type "GameUpdateMgr" for scene files and templates:
    //   {"type": "GameUpdateMgr", "stateText": "Some/Child", ...}
    // where each widget field may name its child path (else the names of CreatePanel).
    static void RegisterComponentType();

    // Child paths by field name, read at Awake for the fields left null.
    std::map<std::string, std::string> bindPaths;

    engine::Text* stateText = nullptr;
    engine::Slider* progressBar = nullptr;
    engine::SceneObject* TipPanel = nullptr;
    engine::Text* TipContent = nullptr;
    engine::Text* TipButtonText = nullptr;
    engine::Button* TipButton = nullptr;
    engine::SceneObject* debugPanel = nullptr;
    engine::InputField* abServerInput = nullptr;
    engine::Button* okButton = nullptr;
    engine::Button* cancelButton = nullptr;
    engine::Button* alwaysCancelButton = nullptr;

    // IUpdateHandler
    void OnBeginUpdate() override;
    void OnCheckUpdate() override;
    void OnBreakUpdate(int error) override;
    void OnApplicationUpdate(const std::string& url, const std::string& message) override;
    void OnApplicationForceUpdate(const std::string& url, const std::string& message) override;
    void OnBeginDownloadBundles(int totalFile, float totalMegabytes) override;
    void OnDownloadBundlesProgressChanged(int currentIndex, float progress, float totalProgress) override;
    void OnDownloadBundlesError(int error) override;
    void OnFinishDownloadBundles() override;
    void OnUpdateError(int error) override;
    void OnReceiveServerCommand(const std::string& command) override;
    void OnFinishUpdate() override;
    std::optional<std::string> GetPackChannel() override;

    void OnClickRetryButton();
    void ShowTipPanel(const std::string& content, const std::string& buttonText, std::function<void()> callback);
    // Debug start: with the preference "kAlwaysCancel" set to "true" it starts the update
    // at once, otherwise it shows the debug panel. The headless engine keeps no player
    // preferences, so `alwaysCancelPreference` stands in for the stored text.
    void ShowDebugPanel();
    std::string alwaysCancelPreference;

    int totalFile() const { return totalFile_; }
    // The size of the running download in MiB, and how much of it has arrived.
    float totalMegabytes() const { return totalMegabytes_; }
    float downloadedMegabytes() const { return totalMegabytes_ * totalProgress_; }
    // The tip panel's prompt is an error with the retry button (false: the forced
    // update's button, or no prompt yet).
    bool tipOffersRetry() const { return tipOffersRetry_; }
    const std::string& debugBundleURL() const { return debugBundleURL_; }

    // Texts for the error codes: a BundleDownloader code 1..4, a BXGameUpdater code 1..7;
    // the empty text for any other.
    static std::string DownloadErrorText(int error);
    static std::string UpdateErrorText(int error);
    // progress 0..1 as a whole percentage, a half going to the even neighbour.
    static int Percent(float progress);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void BindByName();
    void OnGameSetUpStateChanged(BX::EventArgs* args);
    void OnGameSetUpProgressChanged(BX::EventArgs* args);
    void OnGameSetUpCompleted(BX::EventArgs* args);
    void SetState(const std::string& text);

    int totalFile_ = 0;
    float totalMegabytes_ = 0;
    float totalProgress_ = 0;
    bool tipOffersRetry_ = false;
    std::string debugBundleURL_;
    bool listening_ = false;
};

}  // namespace varnelo
