// Full-screen captures handed to the scripts at the end of the frame, saving the last one
// into the gallery folders with its time stamp and the media scan, the engine's capture
// into a file, and the orientation switches.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/android/MediaScanner.h"
#include "platform/android/Runtime.h"
#include "platform/android/StandardClasses.h"
#include "platform/engine/Log.h"
#include "platform/engine/ScreenOrientation.h"
#include "platform/lua/ClassBuilder.h"
#include "platform/render/Rendering.h"
#include "shell/lua/LuaFacade.h"
#include "tests/presentation/screenshots/ScreenshotFixture.h"
#include "tests/shell/lua/LuaHostFixture.h"

namespace screenshottest {
namespace {

namespace fs = std::filesystem;
using BX::ScreenshotManager;

// The Lua side of the tests. The empty functions are the per-frame entry points, and
// CallScriptMethod counts its calls and joins the method name, texture name and size into one
// string, so a single comparison checks what was passed.
const char* const kMain = R"(
    handled = 0
    function Update() end function LateUpdate() end function FixedUpdate() end function LiteUpdate() end
    LuaBridgeUtil = {
        CallScriptMethod = function(name, texture)
            handled = handled + 1
            seen = name .. ' ' .. texture.name .. ' ' .. texture.width .. 'x' .. texture.height
        end,
    }
)";

// Exposes just the three properties the script above reads; without them the texture could not be
// inspected from Lua.
void RegisterTexture(lua::LuaState& s) {
    lua::ClassBuilder<engine::Texture2D>(s, "Engine.Texture2D")
        .Property("name", [](engine::Texture2D& t) { return t.name(); })
        .Property("width", [](engine::Texture2D& t) { return t.width(); })
        .Property("height", [](engine::Texture2D& t) { return t.height(); });
}

// Takes two captures, one before and one after the bridge is bound. The first must be kept without
// reaching the scripts, and the second must reach them once and replace the first.
TEST_F(ScreenshotWorld, AScreenshotReachesTheScriptsAtTheEndOfTheFrameOnceTheyAreBound) {
    engine::render::Rendering::AttachToEngine();  // the map camera draws the screen every frame
    FitCameras(1280);
    testlua::ScriptFiles files;
    files.files["Lua/main.txt"] = kMain;
    BxLuaScriptMng::SetScriptSource(files.Source());
    BxLuaScriptMng* host = BxLuaScriptMng::Instance();
    // Added before the host runs its scripts, so the texture type is known by the time a capture
    // is handed over.
    host->AddBindings({&RegisterTexture});
    ASSERT_TRUE(testlua::RunToInitialized(engine_, *host));
    host->InitializeBxLuaScriptMng();

    manager_->Screenshot();
    EXPECT_FALSE(manager_->screenTexture()) << "nothing before the end of the frame";
    Frame();
    // A copy of the pointer, not a reference: it keeps the first capture's object reachable so
    // that the test can ask later whether the engine destroyed it.
    const auto unbound = manager_->screenTexture();
    ASSERT_TRUE(unbound);
    EXPECT_EQ(host->LuaSvr()->GetAs<int>("handled"), 0) << "the bridge is not bound yet";

    varnelo::Lua::LuaFacade::Init();
    manager_->Screenshot();
    Frame();
    EXPECT_EQ(host->LuaSvr()->GetAs<int>("handled"), 1);
    EXPECT_EQ(host->LuaSvr()->GetAs<std::string>("seen"), "ScreenshotHandler ScreenCapture 720x1280");
    const auto& shot = manager_->screenTexture();
    ASSERT_TRUE(shot);
    EXPECT_TRUE(shot->isReadable());
    // Taken after the frame's cameras drew: the map's green with the UI's rectangle.
    EXPECT_EQ(Mismatches(shot->pixels(), 720, 1280, 720, 1280, 0, 0, true, true), 0);
    EXPECT_FALSE(engine::IsLive(unbound.get())) << "the replaced capture is destroyed";
    // Taken down in the reverse order of the set-up: the facade first, then the script host.
    varnelo::Lua::LuaFacade::Clear();
    BxLuaScriptMng::DestroyInstance();
}

// The callback must not run when the routine starts, only once the frame has ended, and it gets
// the same texture the manager keeps.
TEST_F(ScreenshotWorld, TheCaptureRoutineCallsItsOwnCallback) {
    std::vector<std::shared_ptr<engine::Texture2D>> got;
    manager_->StartCoroutine(manager_->ScreenShotTex([&](const auto& t) { got.push_back(t); }));
    EXPECT_TRUE(got.empty());
    Frame();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], manager_->screenTexture());
    EXPECT_EQ(got[0]->width(), 720);
    manager_->StartCoroutine(manager_->ScreenShotTex());  // no callback: only kept
    Frame();
    // The vector still holds the first texture, so the new one cannot sit at the same address and
    // the comparison is meaningful.
    EXPECT_NE(manager_->screenTexture(), got[0]);
}

// A clock that counts its readings.
struct CountingClock {
    ScreenshotManager::LocalTime time;
    int reads = 0;
    // The returned function points back at this object, so the clock must be uninstalled before
    // the object is destroyed.
    ScreenshotManager::LocalClock Get() {
        return [this] {
            ++reads;
            return time;
        };
    }
};

TEST_F(ScreenshotWorld, TheTimeStampIsUnpaddedFromOneReadingOfTheClock) {
    CountingClock clock;
    ScreenshotManager::SetLocalClock(clock.Get());
    struct Case {
        ScreenshotManager::LocalTime t;
        const char* want;
    };
    // Year, month, day, hour, minute and second are joined without leading zeros: 2024, 3, 3, 9,
    // 5, 7 gives 202433957, and midnight on the first of January 2025 ends in three single zeros.
    const Case cases[] = {
        {{2024, 3, 3, 9, 5, 7}, "202433957"},
        {{2024, 12, 31, 23, 59, 59}, "20241231235959"},
        {{2025, 1, 1, 0, 0, 0}, "202511000"},
    };
    for (const Case& c : cases) {
        clock.time = c.t;
        const int before = clock.reads;
        EXPECT_EQ(manager_->GetCurTime(), c.want);
        // With two readings the stamp could mix two moments, such as the date before midnight with
        // the time after it.
        EXPECT_EQ(clock.reads - before, 1) << "read once";
    }
    ScreenshotManager::SetLocalClock(nullptr);
}

// Starts a test with a capture already taken and the clock fixed, so a saved file always begins
// with 202433957. The call log is emptied last, which leaves only the bridge calls made by the
// test itself.
class GalleryWorld : public ScreenshotWorld {
protected:
    void SetUp() override {
        ScreenshotWorld::SetUp();
        clock_.time = {2024, 3, 3, 9, 5, 7};
        ScreenshotManager::SetLocalClock(clock_.Get());
        manager_->Screenshot();
        Frame();
        android::Runtime::Get().ClearCalls();
    }
    // The installed clock refers to clock_, a member of this fixture, so it is removed before the
    // fixture goes away.
    void TearDown() override { ScreenshotManager::SetLocalClock(nullptr); }

    // Gives an empty list when the field holds no strings, so callers need no null check.
    static android::Strings Scanned() {
        const android::Value v = android::Runtime::Get().Static(android::kMediaScannerClass, "scannedPaths");
        return v.AsStrings() ? *v.AsStrings() : android::Strings{};
    }
    // Every object the bridge handed out (made or read) and every class found has a
    // dispose record after it.
    static void ExpectEveryHandleReleased() {
        const auto calls = android::Runtime::Get().Calls();
        // Classes go into multisets, so one found twice must be released twice. Objects are known
        // by their id and count once.
        std::multiset<std::string> classes, classesReleased;
        std::set<uint64_t> objects, objectsReleased;
        for (const auto& c : calls) {
            if (c.kind == android::CallKind::FindClass) classes.insert(c.className);
            // A field read that yields no object leaves no handle to release, so it is not
            // recorded.
            if ((c.kind == android::CallKind::NewObject || c.kind == android::CallKind::GetStatic) && c.result.AsObject())
                objects.insert(c.result.AsObject()->id);
            if (c.kind == android::CallKind::Dispose) {
                // An object id of 0 marks the release of a class, which is matched by name
                // instead.
                if (c.objectId == 0) {
                    classesReleased.insert(c.className);
                } else {
                    objectsReleased.insert(c.objectId);
                }
            }
        }
        // Without this, a save that never reached the bridge would pass with four empty sets.
        EXPECT_FALSE(classes.empty());
        EXPECT_EQ(classesReleased, classes);
        EXPECT_EQ(objectsReleased, objects);
    }
    std::string Root() const { return StorageRoot(); }

    CountingClock clock_;
};

TEST_F(GalleryWorld, TheFirstExistingFolderOrTheOneMadeAndTheScanOfTheWrittenFile) {
    struct Case {
        const char* why;
        std::vector<const char*> folders;  // under the storage root
        const char* subPath;
        const char* folder;  // the folder written into, after the root
    };
    // Existing folders are tried in the order DCIM/Camera, DCIM/Screenshots, Pictures/Screenshots,
    // subPath. Only if none of them exists is one made: under DCIM if that is there, else under
    // Pictures, else the subPath itself. In the fourth row DCIM exists, but the existing subPath
    // still wins over making a new folder.
    const Case cases[] = {
        {"both camera folders exist: the camera roll wins", {"DCIM/Camera", "DCIM/Screenshots"}, "/Game/", "/DCIM/Camera/"},
        {"the screenshots folder of DCIM", {"DCIM/Screenshots", "Pictures/Screenshots"}, "/Game/", "/DCIM/Screenshots/"},
        {"the screenshots folder of Pictures", {"Pictures/Screenshots", "Game"}, "/Game/", "/Pictures/Screenshots/"},
        {"no gallery folder: the existing subPath", {"Game", "DCIM"}, "/Game/", "/Game/"},
        {"no folder, DCIM exists: its screenshots folder is made", {"DCIM", "Pictures"}, "/Game/", "/DCIM/Screenshots/"},
        {"no folder, Pictures exists: its screenshots folder is made", {"Pictures"}, "/Game/", "/Pictures/Screenshots/"},
        {"nothing at all: the subPath folder is made", {}, "/Game/Shots/", "/Game/Shots/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The folders used by the cases all lie under these three, so removing them also removes
        // the file saved by the case before.
        for (const char* f : {"DCIM", "Pictures", "Game"}) fs::remove_all(Root() + f);
        for (const char* f : c.folders) fs::create_directories(Root() + f);
        // Cleared for each case, so the handle check at the end covers a single save.
        android::Runtime::Get().ClearCalls();
        const int reads = clock_.reads;
        manager_->SaveScreenshot(c.subPath, "shop.png");
        // The root keeps its "/" and the folder starts with one: "sd//DCIM/Camera/...".
        const std::string file = Root() + c.folder + "202433957shop.png";
        // Pins the double slash, because the scanned path is compared as text below.
        EXPECT_NE(file.find("sd//"), std::string::npos);
        ASSERT_TRUE(fs::exists(file)) << file;
        int w = 0, h = 0;
        const auto px = DecodeFile(file, &w, &h);
        EXPECT_EQ(w, 720);
        EXPECT_EQ(h, 1280);
        EXPECT_EQ(px, manager_->screenTexture()->pixels()) << "the capture, decoded back";
        EXPECT_EQ(clock_.reads - reads, 1);
        ASSERT_FALSE(Scanned().empty());
        EXPECT_EQ(Scanned().back(), file) << "the scanner gets the written file, not the storage root";
        ExpectEveryHandleReleased();
    }
}

// The scan comes after the write, so an exception from it is logged and the file stays. The
// handles taken before the exception must be released on this path too.
TEST_F(GalleryWorld, AFailedScanStillReleasesEveryHandle) {
    auto& rt = android::Runtime::Get();
    rt.ScriptStatic(android::kMediaScannerClass, "scanFile", android::Throws("java.lang.SecurityException", "denied"));
    engine::LogCapture log;
    manager_->SaveScreenshot("/Game/", "a.png");
    EXPECT_TRUE(fs::exists(Root() + "/Game/202433957a.png"));
    EXPECT_TRUE(log.ContainsFragment("java.lang.SecurityException"));
    ExpectEveryHandleReleased();
}

TEST_F(GalleryWorld, WithoutAnActivityTheScanFailsAndReleasesItsHandles) {
    auto& rt = android::Runtime::Get();
    // An empty value stands in for the activity, so the scan has no context to work with and its
    // exception must end up in the log.
    rt.SetStatic(android::kPlayerClass, "currentActivity", android::Value());
    engine::LogCapture log;
    manager_->SaveScreenshot("/Game/", "a.png");
    EXPECT_TRUE(log.ContainsFragment("java.lang.NullPointerException"));
    EXPECT_TRUE(Scanned().empty());
    ExpectEveryHandleReleased();
}

// Counts files at any depth but not folders, so a result of 0 says that nothing was written, not
// that no folder was made.
size_t FilesUnder(const fs::path& root) {
    size_t files = 0;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) ++files;
    return files;
}

// A refusal must come before the Android bridge is used at all: one logged error, an empty call
// log and no file anywhere under the test's folder. The last row shows that the time stamp alone
// is not accepted as a name.
TEST_F(GalleryWorld, PathsThatLeaveTheStorageFolderAreRefused) {
    struct Case {
        const char* why;
        const char* subPath;
        const char* fileName;
    };
    const Case cases[] = {
        {"a subPath that climbs out of the storage root", "/../../etc/", "a.png"},
        {"a file name with a folder in it", "/Game/", "../a.png"},
        {"a file name that is a folder", "/Game/", "sub/a.png"},
        {"an empty file name", "/Game/", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        android::Runtime::Get().ClearCalls();
        engine::LogCapture log;
        manager_->SaveScreenshot(c.subPath, c.fileName);
        EXPECT_EQ(log.Errors().size(), 1u);
        EXPECT_TRUE(android::Runtime::Get().Calls().empty());
        EXPECT_EQ(FilesUnder(dir_.root()), 0u);
    }
}

// Built on ScreenshotWorld because GalleryWorld takes a capture in its set-up, and this test needs
// the manager to have none.
TEST_F(ScreenshotWorld, SavingBeforeAnyCaptureLogsAndWritesNothing) {
    engine::LogCapture log;
    manager_->SaveScreenshot("/Game/", "a.png");
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_TRUE(android::Runtime::Get().CallsOf("scanFile").empty());
    EXPECT_EQ(FilesUnder(dir_.root()), 0u);
}

TEST_F(ScreenshotWorld, APersistentPathOutsideTheSharedStorageIsLoggedAndNothingIsWritten) {
    // Read once and kept by the path service: set before anything asks for it.
    engine_.application().persistentDataPath = dir_.path("plain/files");
    manager_->Screenshot();
    Frame();
    engine::LogCapture log;
    manager_->SaveScreenshot("/Game/", "a.png");
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("Android"), std::string::npos);
    EXPECT_TRUE(android::Runtime::Get().CallsOf("scanFile").empty());
    EXPECT_EQ(FilesUnder(dir_.root()), 0u) << "no silent write at the whole path or the file-system root";
}

// A capture is taken first, so the empty result cannot be put down to having nothing to save.
TEST_F(ScreenshotWorld, SavePhotoDoesNothing) {
    manager_->Screenshot();
    Frame();
    android::Runtime::Get().ClearCalls();
    manager_->SavePhoto("/Game/", "a.png");
    EXPECT_TRUE(android::Runtime::Get().Calls().empty());
    EXPECT_EQ(FilesUnder(dir_.root()), 0u);
}

// Unlike the captures above, this one is written during the call: the file is decoded with no
// frame in between. Names are taken relative to the persistent folder, and the full path is
// returned.
TEST_F(ScreenshotWorld, TheEngineCaptureIntoAFileStaysInsideThePersistentFolder) {
    engine::render::Rendering::AttachToEngine();
    FitCameras(1280);
    Frame();
    const std::string written = manager_->ScreenShotFile("shots/now.png");
    EXPECT_EQ(written, engine_.application().persistentDataPath + "/shots/now.png");
    int w = 0, h = 0;
    const auto px = DecodeFile(written, &w, &h);
    EXPECT_EQ(w, 720);
    EXPECT_EQ(Mismatches(px, 720, 1280, 720, 1280, 0, 0, true, true), 0);
    // Capturing starts after the successful write, so the three errors belong to the three refused
    // names: one that climbs out, an absolute one and an empty one. Each returns an empty string.
    engine::LogCapture log;
    EXPECT_EQ(manager_->ScreenShotFile("../outside.png"), "");
    EXPECT_EQ(manager_->ScreenShotFile("/tmp/abs.png"), "");
    EXPECT_EQ(manager_->ScreenShotFile(""), "");
    EXPECT_EQ(log.Errors().size(), 3u);
}

// The numbers are checked as integers to pin the values themselves: 1 for portrait, 3 for
// landscape left, 5 for automatic rotation.
TEST_F(ScreenshotWorld, OrientationValuesAndTheAutorotateFlags) {
    using engine::ScreenOrientation;
    using engine::ScreenRotation;
    manager_->SetOrientation(ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(int(ScreenRotation::orientation()), 3);
    manager_->SetOrientationPortrait();
    EXPECT_EQ(int(ScreenRotation::orientation()), 1);
    // The arguments are landscape left, landscape right, portrait and upside-down portrait. The
    // second call inverts all four, so a flag that is only ever set, or never changed, fails.
    manager_->SetAutoOrientation(true, false, true, false);
    EXPECT_EQ(int(ScreenRotation::orientation()), 5);
    EXPECT_TRUE(ScreenRotation::autorotateToLandscapeLeft());
    EXPECT_FALSE(ScreenRotation::autorotateToLandscapeRight());
    EXPECT_TRUE(ScreenRotation::autorotateToPortrait());
    EXPECT_FALSE(ScreenRotation::autorotateToPortraitUpsideDown());
    manager_->SetAutoOrientation(false, true, false, true);
    EXPECT_FALSE(ScreenRotation::autorotateToLandscapeLeft());
    EXPECT_TRUE(ScreenRotation::autorotateToLandscapeRight());
    EXPECT_FALSE(ScreenRotation::autorotateToPortrait());
    EXPECT_TRUE(ScreenRotation::autorotateToPortraitUpsideDown());
}

}  // namespace
}  // namespace screenshottest
