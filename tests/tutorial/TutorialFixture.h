#pragma once
// A test world for the tutorial: an engine on the driven clock, the resource manager over
// tables the test writes (asset path -> text), fresh player preferences and loader caches,
// and a recording helper, panel and mask that write every call the engine makes into one
// log, in order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "content/csv/CSVTokenizer.h"
#include "content/resources/ResourceManager.h"
#include "foundation/text/AsciiCase.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Invoke.h"
#include "platform/engine/Log.h"
#include "platform/engine/PlayerPreferences.h"
#include "tests/support/StubResourceLoader.h"
#include "tutorial/data/FtueDataLoader.h"
#include "tutorial/manager/FtueHelper.h"
#include "tutorial/manager/FtueManager.h"

namespace tuttest {

using namespace BX::FTUE;
using Prefs = engine::PlayerPreferences;

// Text assets by asset path, as the bundles would hold them.
class TableLoader final : public bxtest::StubResourceLoader {
public:
    void Put(const std::string& path, std::string text) { files_[Key(path)] = std::move(text); }
    // Any other asset (a texture, a clip) under its path.
    void PutAsset(const std::string& path, std::shared_ptr<engine::Asset> asset) { assets_[Key(path)] = std::move(asset); }
    // Every file below root, under prefix + its path relative to root.
    void PutFolder(const std::filesystem::path& root, const std::string& prefix = "") {
        for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
            if (!e.is_regular_file()) continue;
            std::ifstream in(e.path(), std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            Put(prefix + std::filesystem::relative(e.path(), root).generic_string(), std::move(text));
        }
    }
    std::shared_ptr<engine::Asset> Load(std::string_view path, BX::Resource::AssetTypeTest type) override {
        if (auto a = assets_.find(std::string(path)); a != assets_.end()) return type(a->second.get()) ? a->second : nullptr;
        auto it = files_.find(std::string(path));
        if (it == files_.end()) return nullptr;
        auto asset = std::make_shared<engine::TextAsset>(std::string(path),
                                                         std::vector<uint8_t>(it->second.begin(), it->second.end()));
        return type(asset.get()) ? asset : nullptr;
    }
    bool Exists(std::string_view path) const override {
        return files_.count(std::string(path)) != 0 || assets_.count(std::string(path)) != 0;
    }

private:
    static std::string Key(const std::string& path) {
        std::string k = "Assets/BXResources/" + path;
        BX::Text::AsciiLowerInPlace(k);
        return k;
    }
    std::map<std::string, std::string> files_;
    std::map<std::string, std::shared_ptr<engine::Asset>> assets_;
};

// One log of calls shared by the helper, the panel, the mask and the server link.
using CallLog = std::vector<std::string>;

class RecordingNetwork final : public IFtueNetwork {
public:
    explicit RecordingNetwork(CallLog& log) : log_(log) {}
    void SyncFtueAction(const std::string& actionName) override { log_.push_back("net action " + actionName); }
    void SyncFtueSectionTag(const std::string& tag, bool isEnd) override {
        log_.push_back(std::string("net tag ") + (isEnd ? "end " : "") + tag);
    }

private:
    CallLog& log_;
};

class RecordingMask final : public engine::Component, public IFtueMask {
public:
    CallLog* log = nullptr;
    void SetRectangleMask(engine::RectTransform* target, engine::RectTransform* hint, bool clickThrough,
                          engine::SceneObject*, bool isHintCellArr, float scaleNum) override {
        Write("mask hole", target, hint, clickThrough, isHintCellArr, scaleNum);
    }
    void SetRectangleMaskNoHollow(engine::RectTransform* target, engine::RectTransform* hint, bool clickThrough,
                                  engine::SceneObject*, bool isHintCellArr, float scaleNum) override {
        Write("mask nohollow", target, hint, clickThrough, isHintCellArr, scaleNum);
    }
    void SetMaskVisible(bool visible) override { log->push_back(std::string("mask visible ") + (visible ? "1" : "0")); }
    void SetCallback(Callback, Callback) override { log->push_back("mask callbacks"); }
    void SetPointerDownCallback(Callback, Callback) override { log->push_back("mask press callbacks"); }
    engine::SceneObject* MaskObject() override { return sceneObject(); }

private:
    void Write(const char* what, engine::RectTransform* target, engine::RectTransform* hint, bool through, bool cells,
               float scale) {
        log->push_back(std::string(what) + (target ? " target" : " -") + (hint ? " hint" : " -") +
                       (through ? " through" : " blocked") + (cells ? " cells" : "") + " " + std::to_string(scale).substr(0, 4));
    }
};

class RecordingPanel final : public engine::Component, public IFtuePanelView {
public:
    CallLog* log = nullptr;
    RecordingMask* mask = nullptr;
    void Show() override { log->push_back("panel show"); }
    void Hide() override { log->push_back("panel hide"); }
    IFtueMask* FtueMask() override { return mask; }
};

// Records every call and finishes actions as the test asks:
//  - a trigger named "DirectFinish" completes at once while it is armed; "WaitForTime"
//    completes after its parameter in seconds of scaled time (a timed call on the helper);
//  - a start command named "FinishSelf" finishes the current action inside its own start
//    (the current action's state, then the tick), as a hint that cannot be shown does;
//  - a PreActionTrigger named in skipNames makes CheckNeedSkipAction true.
class RecordingHelper final : public FtueHelper {
public:
    CallLog* log = nullptr;
    std::set<std::string> skipNames;
    std::set<std::string> refusedSections;  // CanFtueBeStarted is false for these
    std::shared_ptr<CallbackTrigger> armed;  // the trigger armed last

    // Finishes the action whose trigger was armed last, as a player would.
    void Fire() {
        ASSERT_TRUE(armed && armed->Callback) << "no trigger armed";
        auto t = armed;
        t->Callback();
    }

    void SubscribeTouchScreenCallback() override {}
    void UnsubscribeTouchScreenCallback() override {}
    bool CanFtueBeStarted(const FtueSection& ftue, FtueManager& manager, bool ignoreLevel) override {
        log->push_back("can start " + ftue.Name);
        if (refusedSections.count(ftue.Name)) return false;
        return FtueHelper::CanFtueBeStarted(ftue, manager, ignoreLevel);
    }
    void SetCallbackTrigger(const std::shared_ptr<CallbackTrigger>& trigger) override {
        log->push_back("arm " + (trigger ? trigger->Name : std::string("none")));
        armed = trigger;
        if (trigger && trigger->Name == "DirectFinish") trigger->Callback();
        if (trigger && trigger->Name == "WaitForTime")
            engine::Invoke(*this, [trigger] { trigger->Callback(); }, BX::CSV::ToFloat(trigger->Param));
    }
    void PrepareForAction(const std::shared_ptr<FtueAction>& a) override {
        log->push_back("prepare " + std::to_string(a->ID));
    }
    bool CheckNeedSkipAction(const ActionTrigger* pre) override {
        log->push_back("skip? " + (pre ? pre->Name : std::string("none")));
        return pre && skipNames.count(pre->Name);
    }
    void DoAction(const ActionTrigger& action, float preDelayTime) override {
        std::string delay = preDelayTime == 0 ? "" : " " + std::to_string(preDelayTime).substr(0, 3);
        log->push_back("do " + action.Name + (action.Param.empty() ? "" : " " + action.Param) + delay);
        if (action.Name == "FinishSelf") {
            FtueManager* m = FtueManager::Instance();
            m->CurrentSection->CurrentAction->State.SetState(FtueActionState::FINISHED);
            m->BXFixedUpdate();
        }
    }
    void ShowHintCellWithMask(const ShowHintParam&, bool, const std::string&) override {}
    void SyncFtueAction(const std::string& actionName) override {
        log->push_back("sync " + actionName);
        FtueHelper::SyncFtueAction(actionName);
    }
    void SyncFtueSectionTag(const std::string& tag, bool isEnd) override {
        log->push_back(std::string("synctag") + (isEnd ? " end" : ""));
        FtueHelper::SyncFtueSectionTag(tag, isEnd);
    }
};

// CSV cells for the action tables: a JSON trigger as a quoted field with doubled quotes.
inline std::string Trigger(const std::string& name, const std::string& param = "") {
    return "\"{\"\"Name\"\":\"\"" + name + "\"\",\"\"Param\"\":\"\"" + param + "\"\"}\"";
}
// One action row: id, start command, its trigger name, record tag, jump id and a
// PreActionTrigger name (empty: none).
inline std::string ActionRow(int id, const std::string& start, const std::string& trigger, int recordTag = 0,
                             int jump = 0, const std::string& pre = "") {
    std::string row = std::to_string(id) + "," + start + ",," + Trigger(trigger) + ",end" + std::to_string(id) + ",," +
                      std::to_string(recordTag) + ",,0,0," + (pre.empty() ? "" : Trigger(pre));
    return row + "," + std::to_string(jump) + "\n";
}

constexpr const char* kActionHeader = "#ID,Start,StartParam,Next,Finish,FinishParam,Record,OnTag,Pre,Post,PreTrigger,Jump\n";

class TutorialWorld : public ::testing::Test {
protected:
    TableLoader loader;  // outlives the engine, whose resource manager points at it
    std::unique_ptr<engine::Engine> eng = std::make_unique<engine::Engine>();
    CallLog log;
    RecordingHelper* helper = nullptr;
    RecordingPanel* panel = nullptr;
    RecordingMask* mask = nullptr;
    std::shared_ptr<RecordingNetwork> network = std::make_shared<RecordingNetwork>(log);

    void SetUp() override {
        Prefs::UseStorageFile("");
        Prefs::DeleteAll();
        Prefs::Save();
        FtueDataLoader::ResetForTests();
        FtueDataLoader::SetPlayerID(905);
        Attach();
    }
    void TearDown() override { FtueDataLoader::ResetForTests(); }

    // The engine, the resource manager and the helper of one run of the application.
    void Attach() {
        BX::ResourceManager::Instance()->SetLoader(&loader);
        auto* host = engine::SceneObject::Create("Tutorial");
        helper = host->AddComponent<RecordingHelper>();
        helper->log = &log;
        auto* maskObject = engine::SceneObject::Create("FtueMask", host);
        mask = maskObject->AddComponent<RecordingMask>();
        mask->log = &log;
        panel = host->AddComponent<RecordingPanel>();
        panel->log = &log;
        panel->mask = mask;
        helper->SetCurrentFtuePanel(panel);
        FtueManager::Instance()->SetFtueHelper(helper);
        eng->Step(0);  // components start before their first fixed step
    }

    // A new run: the old engine quits (nothing is flushed on its way out), the caches of
    // the process are forgotten, and only what was flushed is left in the preferences.
    void Restart() {
        eng.reset();
        FtueDataLoader::ResetForTests();
        FtueDataLoader::SetPlayerID(905);
        eng = std::make_unique<engine::Engine>();
        Attach();
    }

    FtueManager& manager() { return *FtueManager::Instance(); }
    std::string Saved(const char* key) { return Prefs::GetString(std::string(key) + "905"); }
    // The calls logged since the last Take.
    CallLog Take() {
        CallLog out;
        out.swap(log);
        return out;
    }
    std::vector<std::string> Names(const std::vector<std::shared_ptr<FtueSection>>& list) {
        std::vector<std::string> out;
        for (const auto& s : list) out.push_back(s->Name);
        return out;
    }
    std::vector<std::string> Queue() {
        std::vector<std::string> out;
        for (const auto& s : manager().SequencedFtueList) out.push_back(s->Name);
        return out;
    }
};

}  // namespace tuttest
