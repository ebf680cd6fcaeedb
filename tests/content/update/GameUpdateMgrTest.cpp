// The update screen as the updater's handler and as the loading screen.
#include "content/update/GameUpdateMgr.h"

#include <gtest/gtest.h>

#include "content/update/BXGameUpdater.h"
#include "content/update/BXLocalize.h"
#include "foundation/events/EventConstants.h"
#include "foundation/events/EventManager.h"
#include "foundation/events/GameEventArgs.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/ObjectTree.h"

using varnelo::GameUpdateMgr;

namespace {

// The engine is a member, so it exists before SetUp builds the panel and outlives the updater
// destroyed in TearDown. The screen belongs to the object tree, which is why tests destroy its
// scene object and not the pointer. The language is reset so that a choice fixed by an earlier
// test does not change the texts compared here.
class GameUpdateMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        BX::Conf::BXLocalize::ResetForTests();
        screen = GameUpdateMgr::CreatePanel();
    }
    void TearDown() override { BX::BXGameUpdater::DestroyInstance(); }

    engine::Engine engine_;
    GameUpdateMgr* screen = nullptr;
};

}  // namespace

TEST_F(GameUpdateMgrTest, PanelIsFoundByPathAndStartsQuiet) {
    ASSERT_EQ(engine_.Find("UIRoot/UpdatePanel"), screen->sceneObject());
    ASSERT_NE(screen->stateText, nullptr);
    ASSERT_NE(screen->progressBar, nullptr);
    ASSERT_NE(screen->TipButton, nullptr);
    ASSERT_NE(screen->TipButtonText, nullptr);
    ASSERT_NE(screen->abServerInput, nullptr);
    EXPECT_FALSE(screen->TipPanel->activeSelf());
    EXPECT_FALSE(screen->debugPanel->activeSelf());
    EXPECT_EQ(screen->okButton->onClick.ListenerCount(), 0u);
    // The screen listens to 13 for the state text, 14 for the progress and 15 to hide itself.
    // Destroying it has to remove the listeners, or the bus would call into a dead object.
    EXPECT_EQ(varnelo::EventManager::Instance()->ListenerCount(13), 1u);
    EXPECT_EQ(varnelo::EventManager::Instance()->ListenerCount(14), 1u);
    EXPECT_EQ(varnelo::EventManager::Instance()->ListenerCount(15), 1u);
    engine::DestroyImmediate(screen->sceneObject());
    EXPECT_EQ(varnelo::EventManager::Instance()->ListenerCount(13), 0u);
    EXPECT_EQ(varnelo::EventManager::Instance()->ListenerCount(15), 0u);
}

// The updater never keeps a screen that is gone, also one that never woke (an inactive
// panel gets no OnDestroy).
TEST_F(GameUpdateMgrTest, DestroyedScreenLeavesTheUpdater) {
    auto* u = BX::BXGameUpdater::Instance();
    u->UpdateHandler = screen;
    engine::DestroyImmediate(screen->sceneObject());
    EXPECT_EQ(u->UpdateHandler, nullptr);

    engine::SceneObject* hidden = engine::SceneObject::Create("HiddenRoot");
    hidden->SetActive(false);
    GameUpdateMgr* sleeping = GameUpdateMgr::CreatePanel(hidden);
    // The updater is told about this screen by hand. Since the screen never woke, the clearing
    // checked below cannot rest on OnDestroy.
    u->UpdateHandler = sleeping;
    engine::DestroyImmediate(hidden);
    EXPECT_EQ(u->UpdateHandler, nullptr);
}

TEST_F(GameUpdateMgrTest, BeginDownloadAnswersAtOnceAndProgressShowsFileAndPercent) {
    auto* u = BX::BXGameUpdater::Instance();
    // Cleared first, so that a true value afterwards can only come from the screen, which agrees
    // to the download without asking the player.
    u->Continue = false;
    screen->OnBeginDownloadBundles(12, 3.0f);
    EXPECT_TRUE(u->Continue);
    EXPECT_EQ(screen->stateText->text(), "Downloading game assets...");
    // The index counts from 0 and is shown from 1, so 0 reads as 1/12. The second value is the
    // file's share and becomes 46%; the third is the share of the whole update, which moves the
    // bar to 10 and gives 0.1 of 3.0 MB, or 0.3.
    screen->OnDownloadBundlesProgressChanged(0, 0.456f, 0.1f);
    EXPECT_EQ(screen->stateText->text(), "Dowloading file 1/12... 46%");
    // The bar follows the whole update's bytes, not the file's.
    EXPECT_FLOAT_EQ(screen->progressBar->value(), 10.0f);
    EXPECT_FLOAT_EQ(screen->downloadedMegabytes(), 0.3f);
    screen->OnDownloadBundlesProgressChanged(2, 0.07f, 0.25f);
    EXPECT_EQ(screen->stateText->text(), "Dowloading file 3/12...  7%");
    EXPECT_FLOAT_EQ(screen->progressBar->value(), 25.0f);
    EXPECT_FLOAT_EQ(screen->totalMegabytes(), 3.0f);
    screen->OnFinishDownloadBundles();
    EXPECT_EQ(screen->stateText->text(), "Download finished, checking...");
    EXPECT_FLOAT_EQ(screen->progressBar->value(), 100.0f);
}

TEST_F(GameUpdateMgrTest, PercentRoundsHalfToEven) {
    // 0.125 and 0.375 are exact in binary, so 12.5 and 37.5 are true ties and go to the even
    // neighbours 12 and 38. Rounding halves up would give 13 for the first.
    EXPECT_EQ(GameUpdateMgr::Percent(0.125f), 12);
    EXPECT_EQ(GameUpdateMgr::Percent(0.375f), 38);
    EXPECT_EQ(GameUpdateMgr::Percent(0.0f), 0);
    EXPECT_EQ(GameUpdateMgr::Percent(1.0f), 100);
    EXPECT_EQ(GameUpdateMgr::Percent(0.456f), 46);
}

TEST_F(GameUpdateMgrTest, ErrorCodesToKeys) {
    // Download codes 1 to 4 have a text; 0 and 5 give an empty one. The update codes below are a
    // separate numbering: 1 means something else there, and the texts run up to 7.
    EXPECT_EQ(GameUpdateMgr::DownloadErrorText(1), "Assets do not match the server. Please download again.");
    EXPECT_EQ(GameUpdateMgr::DownloadErrorText(2), "Creating assets failed.  Please check out the permission.");
    EXPECT_EQ(GameUpdateMgr::DownloadErrorText(3), "Writing assets failed.  Please check out the permission.");
    EXPECT_EQ(GameUpdateMgr::DownloadErrorText(4), "Downloading assets failed. Please check out the connection.");
    EXPECT_EQ(GameUpdateMgr::DownloadErrorText(5), "");
    EXPECT_EQ(GameUpdateMgr::DownloadErrorText(0), "");
    EXPECT_EQ(GameUpdateMgr::UpdateErrorText(1), "Game data error. Please reinstall the app.");
    EXPECT_EQ(GameUpdateMgr::UpdateErrorText(2), "Getting update info failed. Please check out the connection.");
    EXPECT_EQ(GameUpdateMgr::UpdateErrorText(3),
              "Illegal update info. Please take a screenshot then contact the custom service.");
    EXPECT_EQ(GameUpdateMgr::UpdateErrorText(4),
              "Illegal update data. Please take a screenshot then contact the custom service.");
    EXPECT_EQ(GameUpdateMgr::UpdateErrorText(5),
              "No update data. Please take a screenshot then contact the custom service.");
    EXPECT_EQ(GameUpdateMgr::UpdateErrorText(6),
              "Download failed. Please check out the storage and the connection of your phone.");
    EXPECT_EQ(GameUpdateMgr::UpdateErrorText(7), "Unzip assets failed. Please check out the permission.");
    EXPECT_EQ(GameUpdateMgr::UpdateErrorText(8), "");
}

TEST_F(GameUpdateMgrTest, TwoErrorsInARowOneRetry) {
    auto* u = BX::BXGameUpdater::Instance();
    u->Continue = false;
    screen->OnUpdateError(2);
    // The second error arrives while the first prompt is still open. It replaces the text, and the
    // click handler must be replaced too, not added, or one click would answer twice.
    screen->OnDownloadBundlesError(1);
    EXPECT_TRUE(screen->TipPanel->activeSelf());
    EXPECT_EQ(screen->TipContent->text(), "Assets do not match the server. Please download again.");
    EXPECT_EQ(screen->TipButtonText->text(), "Retry");
    EXPECT_TRUE(screen->tipOffersRetry());
    EXPECT_EQ(screen->TipButton->onClick.ListenerCount(), 1u);
    EXPECT_FALSE(u->Continue);
    // The click is the answer the updater waits for: it sets Continue and closes the prompt.
    EXPECT_TRUE(screen->TipButton->Click());
    EXPECT_TRUE(u->Continue);
    EXPECT_FALSE(screen->TipPanel->activeSelf());
    // A code without a text still opens the prompt, with an empty message.
    screen->OnDownloadBundlesError(5);
    EXPECT_EQ(screen->TipContent->text(), "");
    EXPECT_TRUE(screen->TipPanel->activeSelf());
}

TEST_F(GameUpdateMgrTest, ForcedUpdateOpensTheAddressAndQuits) {
    // Uses the same prompt as the errors, but the button gets another caption and another action,
    // so tipOffersRetry is false.
    screen->OnApplicationForceUpdate("https://store.example.com/app", "A new version is out");
    EXPECT_EQ(screen->TipContent->text(), "A new version is out");
    EXPECT_EQ(screen->TipButtonText->text(), "Update");
    EXPECT_FALSE(screen->tipOffersRetry());
    EXPECT_TRUE(screen->TipButton->Click());
    ASSERT_EQ(engine_.application().openedUrls, std::vector<std::string>{"https://store.example.com/app"});
    EXPECT_TRUE(engine_.application().quitRequested);
    EXPECT_TRUE(screen->TipPanel->activeSelf());  // never hidden: it quits
}

TEST_F(GameUpdateMgrTest, ForcedUpdateOpensOnlyWebAddresses) {
    engine::LogCapture log;
    // Refused are other schemes, an address with no scheme and one with a line break inside,
    // although that one starts with http.
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "intent://x", "store.example.com", "http://a\nb"}) {
        screen->OnApplicationForceUpdate(url, "m");
        screen->TipButton->Click();
    }
    EXPECT_TRUE(engine_.application().openedUrls.empty());
    // One error for each of the five addresses: a refused one is logged, not dropped in silence.
    EXPECT_EQ(log.Errors().size(), 5u);
    // The scheme is compared without regard to case, so HTTP passes.
    screen->OnApplicationForceUpdate("HTTP://Example.com/x", "m");
    screen->TipButton->Click();
    EXPECT_EQ(engine_.application().openedUrls.size(), 1u);
}

TEST_F(GameUpdateMgrTest, LoadingEventsTextProgressClampedAndHide) {
    auto* bus = varnelo::EventManager::Instance();
    varnelo::Event::GameLoadStateArgs state;
    state.StateText = "Loading scripts";
    // The event is handled within this call, so passing the address of a local is enough and the
    // text can be checked on the next line.
    bus->SendEvent(13, &state);
    EXPECT_EQ(screen->stateText->text(), "Loading scripts");
    varnelo::Event::GameLoadProgressArgs p;
    p.Progress = 60;
    bus->SendEvent(14, &p);
    EXPECT_EQ(screen->progressBar->value(), 60.0f);
    // Values outside 0 to 100 are held at the nearer end: 150 shows as 100 and -5 as 0.
    p.Progress = 150;
    bus->SendEvent(14, &p);
    EXPECT_EQ(screen->progressBar->value(), 100.0f);
    p.Progress = -5;
    bus->SendEvent(14, &p);
    EXPECT_EQ(screen->progressBar->value(), 0.0f);
    // Event 15 carries no argument; the screen hides its whole object, not just the bar.
    bus->SendEvent(15, nullptr);
    EXPECT_FALSE(screen->sceneObject()->activeSelf());
}

TEST_F(GameUpdateMgrTest, FinishShowsTheTextAndRaisesEvent12Once) {
    int raised = 0;
    bool argWasNull = false;
    // Added before OnFinishUpdate, which raises the event during the call; a listener added later
    // would miss it. The argument is null, so a listener for 12 must not read from it.
    varnelo::EventManager::Instance()->AddListener(12, varnelo::EventManager::Handler([&](BX::EventArgs* a) {
                                                       ++raised;
                                                       argWasNull = a == nullptr;
                                                   }));
    screen->OnFinishUpdate();
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(argWasNull);
    EXPECT_EQ(screen->stateText->text(), "Please wait while loading...");
    EXPECT_EQ(screen->GetPackChannel(), std::nullopt);
}

TEST_F(GameUpdateMgrTest, NeverRaisedCallbacksStillShowTheirTexts) {
    screen->OnBeginUpdate();
    EXPECT_EQ(screen->stateText->text(), "Checking update info...");
    screen->OnCheckUpdate();
    EXPECT_EQ(screen->stateText->text(), "Getting update info...");
    // These three callbacks must not open the prompt, even with an address, a message or a code
    // given.
    screen->OnApplicationUpdate("https://x", "m");
    screen->OnReceiveServerCommand("c");
    screen->OnBreakUpdate(2);
    EXPECT_FALSE(screen->TipPanel->activeSelf());
}

TEST_F(GameUpdateMgrTest, DebugPanelShownUnlessAlwaysCancel) {
    // The panel starts hidden, as the first test of this screen checks, so this call is what shows
    // it.
    screen->ShowDebugPanel();
    EXPECT_TRUE(screen->debugPanel->activeSelf());
}

TEST(GameUpdateMgrTree, BuiltFromATreeWithItsOwnChildNames) {
    engine::Engine engine;
    // The tree names its component types as text, so GameUpdateMgr has to be registered before the
    // tree is built.
    GameUpdateMgr::RegisterComponentType();
    // The component's fields give paths below the panel, such as Prompt/Go/Caption, which replace
    // the usual child names. progressBar has no entry, so its child is found under the name
    // ProgressBar.
    engine::SceneObject* root = engine::InstantiateTree(R"({"name": "UIRoot", "children": [
        {"name": "UpdatePanel",
         "components": [{"type": "GameUpdateMgr", "stateText": "Label", "TipPanel": "Prompt",
                         "TipContent": "Prompt/Message", "TipButton": "Prompt/Go", "TipButtonText": "Prompt/Go/Caption"}],
         "children": [
           {"name": "Label", "components": [{"type": "Text"}]},
           {"name": "ProgressBar", "components": [{"type": "Slider", "min": 0, "max": 100}]},
           {"name": "Prompt", "children": [
              {"name": "Message", "components": [{"type": "Text"}]},
              {"name": "Go", "components": [{"type": "Button"}],
               "children": [{"name": "Caption", "components": [{"type": "Text"}]}]}]}]}]})");
    ASSERT_NE(root, nullptr);
    engine::SceneObject* panel = engine.Find("UIRoot/UpdatePanel");
    ASSERT_NE(panel, nullptr);
    auto* screen = panel->GetComponent<GameUpdateMgr>();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->stateText, nullptr);
    EXPECT_EQ(screen->stateText->sceneObject()->name(), "Label");
    ASSERT_NE(screen->progressBar, nullptr);
    ASSERT_NE(screen->TipPanel, nullptr);
    // The tree does not mark Prompt as inactive; the screen hides it itself when it starts.
    EXPECT_FALSE(screen->TipPanel->activeSelf());
    EXPECT_EQ(screen->debugPanel, nullptr);  // none in this tree: fine
    screen->OnUpdateError(2);
    EXPECT_TRUE(screen->TipPanel->activeSelf());
    EXPECT_EQ(screen->TipButtonText->text(), "Retry");
    EXPECT_TRUE(screen->TipButton->Click());
    EXPECT_FALSE(screen->TipPanel->activeSelf());
    // This test has no fixture, so it destroys the updater itself, while the local engine still
    // exists.
    BX::BXGameUpdater::DestroyInstance();
}
