#pragma once
// The hot updater: decides at start-up which bundle manifest is in force, brings the
// bundles up to date against the update server and its CDN, installs them, saves the
// manifest and hands it to BundleManager. It reports to its screen only through
// IUpdateHandler; the screen answers prompts by setting Continue.
//
// Course of one update: local manifests -> server query -> (forced update: stop) ->
// decision per record -> downloads -> install (one record per frame) -> finish.
// Main thread only; the routines run on CoroutineManager.
//
// An install survives a kill at any instant: before the first file is moved into the
// installed folder, the set being installed is saved beside the installed manifest as
// "BundleManifest.pending" (written through a temporary file and a rename), and it is
// removed only once the new manifest is saved. A start that finds it completes that
// install from the staged files first (each file checked by size and MD5), before any
// bundle is opened; a file found neither installed nor staged is marked as on the
// server, so it is fetched again and the set in force never mixes two versions.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/bundles/BundleManifest.h"
#include "content/update/IUpdateHandler.h"
#include "foundation/singleton/Singleton.h"
#include "platform/engine/Routine.h"

namespace BX {

class BXGameUpdater : public Singleton<BXGameUpdater> {
public:
    enum class ErrorCode : int32_t {
        None = 0,
        AppData = 1,
        Network = 2,
        ServerHotfixConfig = 3,
        ServerBundleManifest = 4,
        ServerMissingHotFix = 5,  // never set
        DownloadBundle = 6,       // never set
        MoveBundle = 7,
    };

    static constexpr const char* kResourceID = "resource_id";
    static constexpr const char* kVersion = "version";
    static constexpr const char* kChannel = "channel";
    static constexpr uint32_t c_NetworkMaxRetryTimes = 2;
    static constexpr float c_NetworkTimeOut = 5.0f;

    // Where the update is, for the screen's host and its tests.
    enum class Stage : int32_t { Idle, LocalManifests, ServerQuery, Download, Install, Save, Finished };

    void Init() override;
    void UnInit() override;

    // Starts the update routine on CoroutineManager and returns at once. A second call
    // while an update runs is refused with a log (one update per start).
    void BeginUpdate();
    bool IsRunning() const { return m_Running; }

    Util::IUpdateHandler* UpdateHandler = nullptr;
    bool IsOnlineGame = false;
    std::string ResourceID;
    std::string UpdateURL;
    std::string DebugURL;
    bool Continue = false;
    bool BreakUpdate = false;
    ErrorCode UpdateError = ErrorCode::None;

    // The update routine itself (what BeginUpdate starts).
    engine::Routine UpdateRoutine();

    // Decides every record of the server manifest against the local reference (in
    // place) and returns the records to download. A changed record's installed or staged
    // file is reused only when its size and MD5 match the server record.
    static std::vector<Bundle::BundleDataRef> DecideServerRecords(const Bundle::BundleManifest& server,
                                                                   const Bundle::BundleManifest* local);
    // True when every name of the manifest is a plain file name (no separators, "..",
    // NUL or absolute form); logs the first one that is not.
    static bool HasSafeNames(const Bundle::BundleManifest& manifest);

    const std::shared_ptr<Bundle::BundleManifest>& CurrentManifest() const { return m_CurrentBundleManifest; }
    const std::shared_ptr<Bundle::BundleManifest>& ServerManifest() const { return m_ServerBundleManifest; }
    const std::shared_ptr<Bundle::BundleManifest>& BuiltinManifest() const { return m_BuiltinBundleManifest; }
    const std::shared_ptr<Bundle::BundleManifest>& PersistentManifest() const { return m_PersistentBundleManifest; }
    const std::vector<std::string>& CDNUrls() const { return m_CDNUrls; }
    const std::string& CDNRelativePath() const { return m_CDNRelativePath; }
    const std::vector<Bundle::BundleDataRef>& DownloadList() const { return m_DownloadList; }
    bool IsForceUpdate() const { return m_IsForceUpdate; }
    Stage CurrentStage() const { return m_Stage; }
    static const char* StageName(Stage stage);
    // Files moved into the installed folder by this process (by an install or by the
    // completion of one that a kill interrupted).
    int InstalledFileCount() const { return m_InstalledFiles; }

    // Completes an install that a kill interrupted (see above), when the installed folder
    // holds a pending manifest; true when there was none or it is completed. false (logged)
    // when a file could not be moved or the manifest not saved: the install stays pending.
    bool CompletePendingInstall();

private:
    engine::Routine ProtectedExecute(std::function<engine::Routine()> step);
    engine::Routine LoadLocalManifests();
    engine::Routine FetchServerManifest();
    engine::Routine DownloadBundles();
    engine::Routine MoveAndCheckBundles();
    // Fetches records whose staged file went missing, then installs.
    engine::Routine InstallStep();
    engine::Routine SaveManifest();
    // Saves the set being installed as the pending manifest; false (logged) on failure.
    bool WritePendingInstall();
    void EmptyStaging();
    void FallbackManifest();
    void FailOnline(ErrorCode code) {
        if (IsOnlineGame) UpdateError = code;
    }

    std::shared_ptr<Bundle::BundleManifest> m_BuiltinBundleManifest;
    std::shared_ptr<Bundle::BundleManifest> m_PersistentBundleManifest;
    std::shared_ptr<Bundle::BundleManifest> m_ServerBundleManifest;
    std::shared_ptr<Bundle::BundleManifest> m_CurrentBundleManifest;
    std::string m_SourceURL;
    std::vector<std::string> m_CDNUrls;
    std::string m_CDNRelativePath;
    std::vector<Bundle::BundleDataRef> m_DownloadList;
    uint64_t m_CoroutineDownload = 0;
    bool m_DownloadBundleOK = false;
    bool m_IsForceUpdate = false;
    bool m_Running = false;
    Stage m_Stage = Stage::Idle;
    int m_InstalledFiles = 0;
};

}  // namespace BX
