/*
 * Brings the bundles up to the server's set and hands the manifest in force to BundleManager.
 * UpdateRoutine runs the steps in order: local manifests, server query, choice of manifest,
 * download, install, save. Steps run by ProtectedExecute report failure in UpdateError and start
 * again once Continue is set. The Location of each record carries the state between steps, telling
 * which copy counts and what is still to be moved. A pending manifest written before the first
 * move lets the next start complete an install that was cut short.
 */
#include "content/update/BXGameUpdater.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include "content/bundles/BundleManager.h"
#include "content/http/NetworkRequestGet.h"
#include "content/http/NetworkRequestPost.h"
#include "content/update/BundleDownloader.h"
#include "content/update/UpdateAnswer.h"
#include "foundation/config/GameConfig.h"
#include "foundation/debug/Debug.h"
#include "foundation/framedriver/CoroutineManager.h"
#include "foundation/text/InvariantCase.h"
#include "platform/engine/WebRequest.h"

namespace BX {
namespace fs = std::filesystem;
using Bundle::BundleConstants;
using Bundle::BundleData;
using Bundle::BundleDataRef;
using Bundle::BundleDownloader;
using Bundle::BundleLocation;
using Bundle::BundleManifest;

namespace {

// Folds A-Z by hand, so the locale has no say: "1aF" equals "1Af". Other bytes must match exactly.
bool AsciiIEquals(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

// A name a server may hand us: a plain file name, and no drive form ("C:x") either.
bool IsPlainName(const std::string& name) {
    return BundleData::IsSafeName(name) && name.find(':') == std::string::npos;
}

std::string InstalledManifestPath() { return BundleConstants::BundlePersistentPath() + BundleConstants::BundleManifestFile; }
std::string PendingManifestPath() {
    return BundleConstants::BundlePersistentPath() + BundleConstants::BundlePendingManifestFile;
}

}  // namespace

// Missing parents are created too, and folders already there count as success. With the error_code
// overloads a file system error does not throw.
void BXGameUpdater::Init() {
    std::error_code ec;
    fs::create_directories(BundleConstants::BundlePersistentPath(), ec);
    fs::create_directories(BundleConstants::BundleDownloadPath(), ec);
}

void BXGameUpdater::UnInit() {
    m_BuiltinBundleManifest.reset();
    m_PersistentBundleManifest.reset();
    m_ServerBundleManifest.reset();
    m_CurrentBundleManifest.reset();
    m_DownloadList.clear();
}

void BXGameUpdater::BeginUpdate() {
    if (m_Running) {
        Debug::LogError("[BXGameUpdater] An update is already running; BeginUpdate ignored.");
        return;
    }
    // Cleared where UpdateRoutine reports its finish. After a forced update of an online game it
    // stays set, so a later BeginUpdate is refused.
    m_Running = true;
    CoroutineManager::Instance()->StartRoutine(UpdateRoutine());
}

const char* BXGameUpdater::StageName(Stage stage) {
    switch (stage) {
        case Stage::Idle: return "idle";
        case Stage::LocalManifests: return "local";
        case Stage::ServerQuery: return "query";
        case Stage::Download: return "download";
        case Stage::Install: return "install";
        case Stage::Save: return "save";
        case Stage::Finished: return "done";
    }
    return "idle";
}

// One bad name refuses the whole manifest, since names become parts of the paths that files are
// checked at, moved from and moved to. Both names of a record have to pass.
bool BXGameUpdater::HasSafeNames(const BundleManifest& manifest) {
    for (const auto& record : manifest.GetAllBundleData()) {
        if (!IsPlainName(record->Name) || !IsPlainName(record->NameForDownload)) {
            std::string shown;
            // An embedded NUL is spelled out so that it can be seen in the log.
            for (char c : record->Name + " / " + record->NameForDownload) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
            Debug::LogError("[BXGameUpdater] Refused a manifest naming an unsafe file: " + shown);
            return false;
        }
    }
    return true;
}

// Owns the order of the update. Both local manifests must be settled before the server's is
// judged, and the current manifest must be chosen before anything is installed or saved.
engine::Routine BXGameUpdater::UpdateRoutine() {
    co_yield ProtectedExecute([this] { return LoadLocalManifests(); });
    co_yield ProtectedExecute([this] { return FetchServerManifest(); });

    if (m_IsForceUpdate && IsOnlineGame) {
        // The screen stays on the force-update prompt; no finish is ever reported.
        co_return;
    }

    if (m_ServerBundleManifest) {
        // The application ships a newer set than the server offers, so there is nothing to
        // download, move or save. The built-in manifest is put in force directly, and the
        // installed manifest on disk stays as it is.
        if (m_BuiltinBundleManifest && *m_BuiltinBundleManifest > *m_ServerBundleManifest) {
            m_CurrentBundleManifest = m_BuiltinBundleManifest;
            BundleManager::Instance()->bundleManifest = m_BuiltinBundleManifest;
            m_Running = false;
            m_Stage = Stage::Finished;
            if (UpdateHandler) UpdateHandler->OnFinishUpdate();
            co_return;
        }
        m_CurrentBundleManifest = m_ServerBundleManifest;
        m_DownloadList.clear();
        // Compares the server with the newer of the two local sets; on equal versions the
        // installed one is kept. With installed 3 and built-in 5, local becomes the built-in
        // manifest.
        const BundleManifest* local = m_PersistentBundleManifest.get();
        if (!local || (m_BuiltinBundleManifest && *m_BuiltinBundleManifest > *local))
            local = m_BuiltinBundleManifest.get();
        m_DownloadList = DecideServerRecords(*m_ServerBundleManifest, local);
        if (!m_DownloadList.empty()) {
            co_yield DownloadBundles();
            if (m_DownloadBundleOK) {
                m_DownloadList.clear();
            } else if (!IsOnlineGame) {
                FallbackManifest();
            }
        }
    } else {
        FallbackManifest();
    }

    // Files first, manifest second: a manifest saved before the moves would name files that are
    // not in place yet.
    co_yield ProtectedExecute([this] { return InstallStep(); });
    co_yield ProtectedExecute([this] { return SaveManifest(); });
    // After a fall-back the staged files are left alone, so that DecideServerRecords can take up
    // the complete ones in a later update instead of fetching them again.
    if (m_CurrentBundleManifest && m_CurrentBundleManifest == m_ServerBundleManifest) EmptyStaging();
    // Cleared before the callback, so a handler may call BeginUpdate from OnFinishUpdate.
    m_Running = false;
    m_Stage = Stage::Finished;
    if (UpdateHandler) UpdateHandler->OnFinishUpdate();
}

// Takes a function that makes the routine, not the routine itself, because a finished coroutine
// cannot be run again and each retry needs a new one. A step must therefore cope with whatever its
// failed run left behind. The loop ends when a run leaves UpdateError at None.
engine::Routine BXGameUpdater::ProtectedExecute(std::function<engine::Routine()> step) {
    UpdateError = ErrorCode::None;
    co_yield step();
    while (UpdateError != ErrorCode::None) {
        // Reset before the callback: a handler may set Continue inside OnUpdateError, and a reset
        // afterwards would lose that answer and wait on.
        Continue = false;
        if (UpdateHandler) UpdateHandler->OnUpdateError(static_cast<int>(UpdateError));
        while (!Continue) co_yield nullptr;
        UpdateError = ErrorCode::None;
        co_yield step();
    }
}

// Finishes a pending install first, then reads the built-in manifest through a web request and the
// installed one from its file. Both members are reset at the start, so a retry cannot mix old and
// new results.
engine::Routine BXGameUpdater::LoadLocalManifests() {
    m_Stage = Stage::LocalManifests;
    m_BuiltinBundleManifest.reset();
    m_PersistentBundleManifest.reset();
    // Before anything reads the installed folder: an install a kill cut short is
    // completed, so the installed manifest names exactly the files there.
    if (!CompletePendingInstall()) {
        UpdateError = ErrorCode::MoveBundle;
        co_return;
    }

    std::string builtin = BundleConstants::BundleWWWStreamingPath() + BundleConstants::BundleManifestFile;
    // A relative folder (a host started from its build folder) is made absolute: the web
    // request reads local files only by absolute path.
    if (builtin.find("://") == std::string::npos && !builtin.empty() && builtin[0] != '/') {
        // If the path cannot be made absolute, the request goes out with the relative one, and a
        // failure shows up as a missing built-in manifest below.
        std::error_code ec;
        auto absolute = fs::absolute(builtin, ec);
        if (!ec) builtin = absolute.string();
    }
    auto request = engine::WebRequest::Get(builtin);
    request->SendWebRequest();
    while (!request->isDone()) co_yield nullptr;
    if (!request->isNetworkError() && !request->isHttpError() && request->downloadHandler()) {
        if (const auto* data = request->downloadHandler()->GetData(); data && !data->empty())
            m_BuiltinBundleManifest = BundleManifest::CreateFromMemory(*data);
    }
    // Disposed after parsing, because the bytes read above belong to the request's download
    // handler.
    request->Dispose();
    if (!m_BuiltinBundleManifest) {
        Debug::LogError("[BXGameUpdater] Failed to load BundleManifest in StreamingAssets/Bundles!");
        // The built-in manifest is required: the error makes ProtectedExecute repeat this step
        // until it loads, so later steps can fall back on it.
        UpdateError = ErrorCode::AppData;
    }

    // Having no installed manifest is no error. One with refused names is treated as absent, which
    // leaves the built-in set as the local one.
    m_PersistentBundleManifest = BundleManifest::CreateFromFile(InstalledManifestPath());
    if (m_PersistentBundleManifest && !HasSafeNames(*m_PersistentBundleManifest)) m_PersistentBundleManifest.reset();
}

// Replays an install from the pending manifest. It can be cut short and repeated at any point:
// files already moved pass the first check, and the pending file is removed last. False means that
// a move, the write or the removal failed, and the caller then raises MoveBundle for a retry.
bool BXGameUpdater::CompletePendingInstall() {
    std::error_code ec;
    const std::string pendingPath = PendingManifestPath();
    if (!fs::exists(pendingPath, ec)) return true;
    auto target = BundleManifest::CreateFromFile(pendingPath);
    if (target && !HasSafeNames(*target)) target.reset();
    if (!target) {
        // The pending file is always written whole, so this is a damaged device: the
        // installed set may be mixed, and is checked file by file the same way.
        Debug::LogError("[BXGameUpdater] Unreadable pending install; checking the installed bundles: " + pendingPath);
        target = BundleManifest::CreateFromFile(InstalledManifestPath());
        if (target && !HasSafeNames(*target)) target.reset();
    }
    if (target) {
        int moved = 0, missing = 0;
        for (const auto& record : target->GetAllBundleData()) {
            // Streaming records belong to the built-in set, so there is no staged file to move for
            // them.
            if (record->Location == BundleLocation::Streaming) continue;
            // IsBundleValid and BundlePath follow Location, so setting it selects the copy to
            // test. The installed copy is tried first, then the staged one.
            record->Location = BundleLocation::Persistent;
            if (record->IsBundleValid(Bundle::CheckFileCRC)) continue;
            record->Location = BundleLocation::Download;
            if (record->IsBundleValid(Bundle::CheckFileCRC)) {
                // The staged path has to be taken before Location changes, as BundlePath would
                // then give the installed place.
                std::string source = *record->BundlePath();
                record->Location = BundleLocation::Persistent;
                fs::rename(source, *record->BundlePath(), ec);
                if (ec) {
                    Debug::LogErrorFormat("[BXGameUpdater] Failed to move {0} to {1}: {2}", source, *record->BundlePath(),
                                          ec.message());
                    return false;
                }
                ++m_InstalledFiles;
                ++moved;
                continue;
            }
            // Neither copy holds the record's bytes: the set in force must not name it
            // as installed; marked as on the server, it is fetched again.
            record->Location = BundleLocation::Server;
            ++missing;
        }
        // Written before the pending file is removed. In the other order, a kill between the two
        // would leave moved files with neither manifest describing them.
        if (!BundleManifest::WriteToFile(*target, InstalledManifestPath())) return false;
        Debug::LogFormat("[BXGameUpdater] Completed an interrupted install of {0}: {1} file(s) moved, {2} to fetch again.",
                         target->BundleVersion, moved, missing);
    }
    // Also reached when neither manifest could be read; then there is nothing to complete and just
    // the marker goes. A file that is already gone is no error for remove.
    fs::remove(pendingPath, ec);
    if (ec) {
        Debug::LogError("[BXGameUpdater] Cannot remove the pending install: " + pendingPath + " " + ec.message());
        return false;
    }
    return true;
}

// Needs a current manifest; MoveAndCheckBundles checks for one before it calls this.
bool BXGameUpdater::WritePendingInstall() {
    // The set as it will be once installed: every staged record named at its installed
    // place. Copies, so the records keep their locations for the moves.
    BundleManifest pending;
    pending.BundleVersion = m_CurrentBundleManifest->BundleVersion;
    for (const auto& record : m_CurrentBundleManifest->GetAllBundleData()) {
        auto copy = std::make_shared<BundleData>(*record);
        if (copy->Location == BundleLocation::Download) copy->Location = BundleLocation::Persistent;
        pending.SetBundleData(std::move(copy));
    }
    if (BundleManifest::WriteToFile(pending, PendingManifestPath())) return true;
    Debug::LogError("[BXGameUpdater] Failed to record the pending install: " + PendingManifestPath());
    return false;
}

// Asks the update server for its answer, then fetches the manifest that the answer names.
// m_ServerBundleManifest is reset first and set on the last line, so each early exit leaves it
// null and, unless an error or a forced update holds the routine, UpdateRoutine goes on with
// FallbackManifest.
engine::Routine BXGameUpdater::FetchServerManifest() {
    m_Stage = Stage::ServerQuery;
    m_ServerBundleManifest.reset();
    if (UpdateURL.empty()) {
        FailOnline(ErrorCode::Network);
        co_return;
    }

    std::string channel = Conf::GameConfig::ChannelName().value_or("");
    // A non-empty channel from the handler takes precedence over the configured one.
    if (UpdateHandler) {
        if (auto pack = UpdateHandler->GetPackChannel(); pack && !pack->empty()) channel = *pack;
    }
    FormFields fields = {{kResourceID, ResourceID},
                         {kVersion, Conf::GameConfig::GitVersion().value_or("")},
                         {kChannel, channel}};
    Network::NetworkRequestPost post(UpdateURL, c_NetworkMaxRetryTimes, c_NetworkTimeOut, fields);
    co_yield post.Send();
    if (!post.Data) {
        Debug::LogError("[BXGameUpdater] The update server did not answer: " + UpdateURL);
        FailOnline(ErrorCode::Network);
        co_return;
    }

    std::string why;
    auto answer = UpdateAnswer::Parse(std::string_view(reinterpret_cast<const char*>(post.Data->data()), post.Data->size()), &why);
    if (!answer) {
        Debug::LogError("[BXGameUpdater] Illegal update info: " + why);
        FailOnline(ErrorCode::ServerHotfixConfig);
        co_return;
    }

    // An answer with a force URL ends the query before any manifest is fetched. An online game
    // stops at the prompt, while an offline one is told of the new version and continues with its
    // local bundles.
    if (!answer->forceUrl.empty()) {
        if (IsOnlineGame) {
            m_IsForceUpdate = true;
            if (UpdateHandler) UpdateHandler->OnApplicationForceUpdate(answer->forceUrl, answer->forceContent);
        } else if (UpdateHandler) {
            UpdateHandler->OnApplicationUpdate(answer->forceUrl, answer->forceContent);
        }
        co_return;
    }
    if (!answer->serverCommand.empty() && UpdateHandler) UpdateHandler->OnReceiveServerCommand(answer->serverCommand);

    m_SourceURL = answer->sourceURL;
    if (m_SourceURL.empty()) co_return;  // nothing to fetch: the fall-back choice decides
    m_CDNUrls = answer->cdnUrls;
    // An answer without a relative path leaves the earlier value in use.
    if (!answer->relativePath.empty()) m_CDNRelativePath = answer->relativePath;

    Network::NetworkRequest::SetFallbackURLs(answer->fallback);
    Network::NetworkRequestGet get(answer->manifestUrl, c_NetworkMaxRetryTimes, c_NetworkTimeOut);
    co_yield get.Send();
    if (!get.Data) {
        Debug::LogError("[BXGameUpdater] The server manifest did not answer: " + answer->manifestUrl);
        FailOnline(ErrorCode::Network);
        co_return;
    }
    // A name without its record is a manifest cut short at a record boundary.
    auto manifest = BundleManifest::CreateFromMemory(*get.Data, true);
    // A manifest that cannot be saved (a dependency naming no record) would fail only
    // after its files were installed, and fail again on every retry: refused here.
    bool savable = false;
    // One flag covers three refusals: a manifest that did not parse, one with unsafe names and one
    // that does not encode. The encoded bytes are dropped, as just the verdict matters here.
    if (manifest && HasSafeNames(*manifest)) BundleManifest::Encode(*manifest, &savable);
    if (!savable) {
        FailOnline(ErrorCode::ServerBundleManifest);
        co_return;
    }
    m_ServerBundleManifest = std::move(manifest);
}

// Returns the records to fetch and, as a side effect, sets Location on the server manifest's own
// records, which the install step reads later. Without a local manifest, each record is decided by
// the files on disk alone.
std::vector<BundleDataRef> BXGameUpdater::DecideServerRecords(const BundleManifest& server, const BundleManifest* local) {
    std::vector<BundleDataRef> downloads;
    for (const auto& record : server.GetAllBundleData()) {
        if (local) {
            if (auto mine = local->GetBundleData(record->Name)) {
                // Taken over so that the check below looks at the copy the local set uses, which
                // may be a built-in one.
                record->Location = mine->Location;
                // Up to date, while its copy is there with its size: a deleted or cut
                // installed file is fetched again instead of failing to load later.
                if (AsciiIEquals(record->AssetsCRC, mine->AssetsCRC)) {
                    if (record->IsBundleValid(0)) continue;
                    Debug::LogError("[BXGameUpdater] Installed file missing or of the wrong size, fetched again: " +
                                    record->Name);
                }
            }
        }
        // A file that is already there counts only when its bytes are the server's: a
        // same-size old file or one that failed its check is fetched again.
        record->Location = BundleLocation::Persistent;
        if (record->IsBundleValid(Bundle::CheckFull)) continue;
        record->Location = BundleLocation::Download;
        // A complete staged file, say from an update that was broken off, needs no download. It
        // keeps Download as its Location, and MoveAndCheckBundles moves it.
        if (record->IsBundleValid(Bundle::CheckFull)) continue;
        record->Location = BundleLocation::Server;
        downloads.push_back(record);
    }
    return downloads;
}

// Picks the local set when the server's is not used. Built-in 5 against installed 3 gives the
// built-in one; with equal versions the installed one is taken, provided its bundles pass the
// check.
void BXGameUpdater::FallbackManifest() {
    if (!m_PersistentBundleManifest || (m_BuiltinBundleManifest && *m_PersistentBundleManifest < *m_BuiltinBundleManifest)) {
        m_CurrentBundleManifest = m_BuiltinBundleManifest;
    } else if (m_PersistentBundleManifest->IsBundlesValid(Bundle::CheckLoadBundle)) {
        m_CurrentBundleManifest = m_PersistentBundleManifest;
    } else {
        Debug::LogError("[BXGameUpdater] No server and invalid persistent data, use built-in.");
        m_CurrentBundleManifest = m_BuiltinBundleManifest;
    }
}

// Announces the size, waits for Continue, then starts the downloader as a routine of its own and
// polls it once a frame. It returns with m_DownloadBundleOK true when the downloader is done, or
// false when an offline game breaks off.
engine::Routine BXGameUpdater::DownloadBundles() {
    m_Stage = Stage::Download;
    Continue = false;
    int64_t total = 0;
    for (const auto& record : m_DownloadList) total += record->FileSize;
    // Sizes that add up to nothing are reported and replaced by 1, so the handler still gets a
    // positive size.
    if (total <= 0) {
        Debug::LogError("[BXGameUpdater] Invalid File Size!");
        total = 1;
    }
    // ldexp(1, -20) is 1/1048576, which turns bytes into MiB: 5242880 bytes are announced as 5.0.
    if (UpdateHandler)
        UpdateHandler->OnBeginDownloadBundles(static_cast<int>(m_DownloadList.size()),
                                              static_cast<float>(total) * std::ldexp(1.0f, -20));
    while (!Continue) co_yield nullptr;

    auto* downloader = BundleDownloader::Instance();
    downloader->SetURLs(m_CDNUrls, m_CDNRelativePath);
    m_CoroutineDownload = CoroutineManager::Instance()->StartRoutine(downloader->Download(m_DownloadList));
    for (;;) {
        if (downloader->Phase() == BundleDownloader::DownloadPhase::Done) {
            m_DownloadBundleOK = true;
            if (UpdateHandler) UpdateHandler->OnFinishDownloadBundles();
            co_return;
        }
        auto error = downloader->Error();
        // A CDN error lasts only until the downloader moves to its next base.
        if (error == BundleDownloader::ErrorCode::None || error == BundleDownloader::ErrorCode::CDNError) {
            // During a CDN error no progress is reported, but polling goes on.
            if (error == BundleDownloader::ErrorCode::None && UpdateHandler)
                UpdateHandler->OnDownloadBundlesProgressChanged(downloader->CurrentFileIndex(),
                                                                downloader->CurrentProgress(),
                                                                downloader->TotalProgress());
            co_yield nullptr;
            continue;
        }
        Continue = false;
        if (UpdateHandler) UpdateHandler->OnDownloadBundlesError(static_cast<int>(error));
        while (!Continue) co_yield nullptr;
        // BreakUpdate has no effect in an online game, which carries on with the download after
        // each error.
        if (IsOnlineGame || !BreakUpdate) {
            downloader->SetContinue(true);
            continue;
        }
        // The downloader runs separately and would go on after this routine returns, so it is
        // stopped first.
        if (m_CoroutineDownload) CoroutineManager::Instance()->StopRoutine(m_CoroutineDownload);
        m_CoroutineDownload = 0;
        m_DownloadBundleOK = false;
        co_return;
    }
}

// On the first run the list is normally empty and the moves start at once. On a retry it can hold
// a record whose staged file was missing, which is downloaded again before the moves. A list left
// by a broken-off update is skipped, since another manifest is current then.
engine::Routine BXGameUpdater::InstallStep() {
    if (!m_DownloadList.empty() && m_CurrentBundleManifest == m_ServerBundleManifest) {
        m_DownloadBundleOK = false;
        co_yield DownloadBundles();
        if (!m_DownloadBundleOK) {
            UpdateError = ErrorCode::MoveBundle;
            co_return;
        }
        m_DownloadList.clear();
    }
    co_yield MoveAndCheckBundles();
}

// Moves the staged files to their installed places, handling one record a frame so that the game
// keeps running. A retry skips what was moved before, because those records are already marked
// Persistent.
engine::Routine BXGameUpdater::MoveAndCheckBundles() {
    m_Stage = Stage::Install;
    if (!m_CurrentBundleManifest) co_return;
    bool moves = false;
    for (const auto& record : m_CurrentBundleManifest->GetAllBundleData())
        moves = moves || record->Location == BundleLocation::Download;
    // The pending manifest must be on disk before the first rename; otherwise a kill between two
    // moves would leave a mixed folder that the next start could not recognise. With nothing to
    // move it is not written.
    if (moves && !WritePendingInstall()) {
        UpdateError = ErrorCode::MoveBundle;
        co_return;
    }
    for (const auto& record : m_CurrentBundleManifest->GetAllBundleData()) {
        if (record->Location != BundleLocation::Download) {
            co_yield nullptr;
            continue;
        }
        std::string source = BundleConstants::GetDownloadBundlePath(record->Name);
        // Set before BundlePath is asked, which then gives the installed path. Both failure
        // branches below change it again, so that the record does not claim an installed file.
        record->Location = BundleLocation::Persistent;
        std::string destination = *record->BundlePath();
        std::error_code ec;
        if (!fs::is_regular_file(source, ec)) {
            // Never counted as installed: the record is fetched again before the next try.
            Debug::LogError("[BXGameUpdater] Downloaded bundle doesn't exist: " + source);
            record->Location = BundleLocation::Server;
            m_DownloadList.push_back(record);
            UpdateError = ErrorCode::MoveBundle;
            co_return;
        }
        // rename replaces the destination in one step: no window without a file.
        fs::rename(source, destination, ec);
        if (ec) {
            Debug::LogErrorFormat("[BXGameUpdater] Failed to move {0} to {1}: {2}", source, destination, ec.message());
            // Back to Download, so the retry tries this move again.
            record->Location = BundleLocation::Download;
            UpdateError = ErrorCode::MoveBundle;
            co_return;
        }
        ++m_InstalledFiles;
        co_yield nullptr;
    }
}

// Makes the current set permanent, then hands it to BundleManager last, after the write has
// succeeded. A failed write leaves the pending file in place for the retry or the next start.
engine::Routine BXGameUpdater::SaveManifest() {
    m_Stage = Stage::Save;
    if (!m_CurrentBundleManifest) co_return;
    // The built-in manifest ships with the application and is not copied to the installed folder.
    if (m_CurrentBundleManifest != m_BuiltinBundleManifest) {
        std::string path = InstalledManifestPath();
        if (!BundleManifest::WriteToFile(*m_CurrentBundleManifest, path)) {
            Debug::LogError("[BXGameUpdater] Failed to save the bundle manifest: " + path);
            UpdateError = ErrorCode::MoveBundle;
            co_return;
        }
    }
    // The saved manifest names the installed files now; a pending install left would
    // only be checked again at the next start.
    std::error_code ec;
    fs::remove(PendingManifestPath(), ec);
    BundleManager::Instance()->bundleManifest = m_CurrentBundleManifest;
}

// Deletes the regular files directly in the staging folder; subfolders stay. Each removal has its
// own error code, so one file that cannot be deleted does not end the loop.
void BXGameUpdater::EmptyStaging() {
    std::error_code ec;
    for (fs::directory_iterator it(BundleConstants::BundleDownloadPath(), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code rm;
        if (it->is_regular_file(rm)) fs::remove(it->path(), rm);
    }
}

}  // namespace BX
