/*
 * Checks how the app's folders and package name are found: the engine's path comes first, and an
 * empty one falls back to a folder built from Android's external storage and the package name. The
 * Android side is a scripted runtime that records calls, so the tests count lookups as well as
 * compare results. The persistent path is cached once found, so those tests rely on starting with
 * nothing cached.
 */
#include <gtest/gtest.h>

#include <thread>

#include "foundation/paths/PathUtil.h"
#include "platform/android/JavaClass.h"
#include "platform/android/Runtime.h"
#include "platform/android/StandardClasses.h"
#include "platform/engine/Engine.h"

using BX::Util::PathUtil;

namespace {

// Counts by method name over the calls recorded so far, so it is a running total and not a count
// since the last check.
size_t ExternalStorageAsks() { return android::Runtime::Get().CallsOf("getExternalStorageDirectory").size(); }

}  // namespace

TEST(PathUtil, EnginePersistentPathWinsAndAndroidIsNeverAsked) {
    engine::Engine engine;
    engine.application().persistentDataPath = "/data/user/0/com.bx.shop/files";
    EXPECT_EQ(PathUtil::GetPersistentPath(), "/data/user/0/com.bx.shop/files");
    EXPECT_EQ(PathUtil::GetPersistentPath(), "/data/user/0/com.bx.shop/files");
    EXPECT_EQ(ExternalStorageAsks(), 0u);
}

TEST(PathUtil, EmptyEnginePathFallsBackToTheExternalFilesFolderAndCachesIt) {
    engine::Engine engine;
    engine.application().persistentDataPath = "";
    auto& rt = android::Runtime::Get();
    rt.SetStatic(android::kDeviceClass, "externalStorageDirectory", "/sdcard0");
    rt.SetStatic(android::kDeviceClass, "packageName", "com.example.game");
    EXPECT_EQ(PathUtil::GetPersistentPath(), "/sdcard0/Android/data/com.example.game/files");
    rt.SetStatic(android::kDeviceClass, "externalStorageDirectory", "/elsewhere");
    // The storage root has changed since the first call, so the old answer can only come from the
    // cache; the single lookup below confirms it.
    EXPECT_EQ(PathUtil::GetPersistentPath(), "/sdcard0/Android/data/com.example.game/files");
    EXPECT_EQ(ExternalStorageAsks(), 1u);
    auto calls = rt.CallsOf("getExternalStorageDirectory");
    EXPECT_EQ(calls[0].signature, "()Ljava/io/File;");
}

TEST(PathUtil, AFailingAndroidSideGivesEmptyAndTheNextCallAsksAgain) {
    engine::Engine engine;
    auto& rt = android::Runtime::Get();
    rt.ScriptStatic("android.os.Environment", "getExternalStorageDirectory",
                    android::Throws("java.lang.SecurityException", "no storage"));
    EXPECT_EQ(PathUtil::GetPersistentPath(), "");
    // A null folder is a failure too.
    rt.ScriptStatic("android.os.Environment", "getExternalStorageDirectory", android::Returns(nullptr));
    EXPECT_EQ(PathUtil::GetPersistentPath(), "");
    // One lookup per failed call: an empty result is not cached, otherwise the path could never
    // recover within the run.
    EXPECT_EQ(ExternalStorageAsks(), 2u);
    engine.application().persistentDataPath = "/data/p";
    EXPECT_EQ(PathUtil::GetPersistentPath(), "/data/p");
}

TEST(PathUtil, PackageNameReleasesTheActivityThenTheClass) {
    auto& rt = android::Runtime::Get();
    // Drops earlier records, so the disposals counted below belong to the one GetPackageName call.
    rt.ClearCalls();
    EXPECT_EQ(PathUtil::GetPackageName(), android::kDefaultPackageName);
    std::vector<android::CallRecord> disposes;
    for (const auto& c : rt.Calls())
        if (c.kind == android::CallKind::Dispose) disposes.push_back(c);
    // An assertion that stops the test, because the lines below index into the list.
    ASSERT_EQ(disposes.size(), 2u);
    // The activity is a static field read from the player class, so the two are released in the
    // reverse of the order they were obtained.
    EXPECT_EQ(disposes[0].className, android::kActivityClass);
    EXPECT_EQ(disposes[1].className, android::kPlayerClass);
    auto getName = rt.CallsOf("getPackageName");
    ASSERT_EQ(getName.size(), 1u);
    EXPECT_EQ(getName[0].signature, "()Ljava/lang/String;");
}

TEST(PathUtil, WithoutAnActivityThePackageNameIsEmptyAndTheFolderStillForms) {
    engine::Engine engine;
    auto& rt = android::Runtime::Get();
    rt.SetStatic(android::kPlayerClass, "currentActivity", nullptr);
    EXPECT_EQ(PathUtil::GetPackageName(), "");
    // The empty name leaves its two separators side by side: "/Android/data/" + "" + "/files"
    // gives "/Android/data//files".
    EXPECT_EQ(PathUtil::InternalGetPersistentDataPath(), std::string(android::kDefaultExternalStorage) + "/Android/data//files");
}

TEST(PathUtil, BothStreamingFormsAreTheEnginePath) {
    engine::Engine engine;
    engine.application().streamingAssetsPath = "jar:file:///data/app/base.apk!/assets";
    EXPECT_EQ(PathUtil::GetStreamingPath4WWW(), "jar:file:///data/app/base.apk!/assets");
    EXPECT_EQ(PathUtil::GetStreamingPath4Bundle(), PathUtil::GetStreamingPath4WWW());
}

TEST(PathUtilTsanTest, FirstUseFromSeveralThreadsAsksOnceAndAgrees) {
    engine::Engine engine;
    engine.application().persistentDataPath = "";
    std::vector<std::string> results(8);
    std::vector<std::thread> threads;
    // Each thread writes only its own slot of a vector sized beforehand, so the results need no
    // lock; joining before the reads makes the writes visible.
    for (size_t i = 0; i < results.size(); ++i) threads.emplace_back([&, i] { results[i] = PathUtil::GetPersistentPath(); });
    for (auto& t : threads) t.join();
    const std::string expected = std::string(android::kDefaultExternalStorage) + "/Android/data/" +
                                 android::kDefaultPackageName + "/files";
    for (const auto& r : results) EXPECT_EQ(r, expected);
    // Eight callers, one lookup: the first use is serialized, and the other threads get its result
    // instead of asking again.
    EXPECT_EQ(ExternalStorageAsks(), 1u);
}
