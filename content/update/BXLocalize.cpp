/*
 * Turns a message key into the text shown on the update screen, in one language picked for the
 * whole process. The constant rows are copied once into a map of tables, one per language, and a
 * file-level pointer marks the table that both Get overloads read. The first read sets that
 * pointer from the system language, unless ForceSetLanguage has set it earlier. AddTranslation
 * changes the same maps, so an added text shows in the next lookup when its language is the one in
 * use. A key is looked up in the one table only, and a miss yields a visible marker text instead
 * of another language's text.
 */
#include "content/update/BXLocalize.h"

#include <vector>

namespace BX::Conf {
namespace {

// One row is one text in one language. A new key needs a row for each of the five languages:
// lookups don't fall back to English for a single key, so a language left out would show the
// missing marker on its screens.
struct Entry {
    // Selects the table the row goes into. Simplified texts belong under ChineseSimplified,
    // because ForceSetLanguage turns plain Chinese into that value before it searches.
    engine::SystemLanguage language;
    // Compared byte for byte, so case counts: "Retry" doesn't find "RETRY".
    const char* key;
    // Callers pass one argument list whatever the language, so a key's placeholders must mean the
    // same argument in every row. Their order in the sentence is free, since each is numbered:
    // DOWNLOAD_PROGRESS starts with {0}/{1} in Japanese but has them after other words in English.
    const char* text;
};

// Filled in this order: English, then simplified Chinese, traditional Chinese, Japanese
// and Korean, each in the same key order. Typos and stray blanks are the product's.
const Entry kBuiltin[] = {
    // English
    {engine::SystemLanguage::English, "UPDATE_BEGIN", "Checking update info..."},
    {engine::SystemLanguage::English, "UPDATE_CHECK", "Getting update info..."},
    {engine::SystemLanguage::English, "UPDATE_FILESIZE_TIP", "Press OK to download {0:F1}MB patch files."},
    {engine::SystemLanguage::English, "DOWNLOAD_BEGIN", "Downloading game assets..."},
    {engine::SystemLanguage::English, "DOWNLOAD_PROGRESS", "Dowloading file {0}/{1}... {2,2}%"},
    {engine::SystemLanguage::English, "DOWNLOAD_END", "Download finished, checking..."},
    {engine::SystemLanguage::English, "UPDATE_FINISH", "Please wait while loading..."},
    {engine::SystemLanguage::English, "ERROR_OBB_GOOGLEPLAYDOWNLOADER", "GooglePlayDownloader not found on this device! Please reinstall the app."},
    {engine::SystemLanguage::English, "ERROR_OBB_EXTERNALSTORAGE", "External storage is not available! Please check out the permission."},
    {engine::SystemLanguage::English, "ERROR_OBB_DOWNLOAD", "Download failed! Please check network and restart game."},
    {engine::SystemLanguage::English, "OBB_FETCH", "Resource file is incomplete. Press OK to start download."},
    {engine::SystemLanguage::English, "ERROR_UPDATE_APPDATA", "Game data error. Please reinstall the app."},
    {engine::SystemLanguage::English, "ERROR_UPDATE_NETWORK", "Getting update info failed. Please check out the connection."},
    {engine::SystemLanguage::English, "ERROR_UPDATE_SERVERHOTFIXCONFIG", "Illegal update info. Please take a screenshot then contact the custom service."},
    {engine::SystemLanguage::English, "ERROR_UPDATE_SERVERBUNDLEMANIFEST", "Illegal update data. Please take a screenshot then contact the custom service."},
    {engine::SystemLanguage::English, "ERROR_UPDATE_SERVERMISSINGHOTFIX", "No update data. Please take a screenshot then contact the custom service."},
    {engine::SystemLanguage::English, "ERROR_UPDATE_DOWNLOADBUNDLE", "Download failed. Please check out the storage and the connection of your phone."},
    {engine::SystemLanguage::English, "ERROR_UPDATE_MOVEBUNDLE", "Unzip assets failed. Please check out the permission."},
    {engine::SystemLanguage::English, "ERROR_BUNDLE_CRCMISMATCH", "Assets do not match the server. Please download again."},
    {engine::SystemLanguage::English, "ERROR_BUNDLE_CREATEFILE", "Creating assets failed.  Please check out the permission."},
    {engine::SystemLanguage::English, "ERROR_BUNDLE_WRITEFILE", "Writing assets failed.  Please check out the permission."},
    {engine::SystemLanguage::English, "ERROR_BUNDLE_NETWORK", "Downloading assets failed. Please check out the connection."},
    {engine::SystemLanguage::English, "RETRY", "Retry"},
    {engine::SystemLanguage::English, "UPDATE", "Update"},
    {engine::SystemLanguage::English, "QUIT", "Quit"},
    {engine::SystemLanguage::English, "OK", "OK"},
    {engine::SystemLanguage::English, "REMIND", "Remind"},
    // ChineseSimplified
    {engine::SystemLanguage::ChineseSimplified, "UPDATE_BEGIN", "正在检查游戏更新信息..."},
    {engine::SystemLanguage::ChineseSimplified, "UPDATE_CHECK", "正在获取游戏更新信息..."},
    {engine::SystemLanguage::ChineseSimplified, "UPDATE_FILESIZE_TIP", "本次更新需要下载{0:F1}MB的补丁文件。"},
    {engine::SystemLanguage::ChineseSimplified, "DOWNLOAD_BEGIN", "准备开始下载更新文件..."},
    {engine::SystemLanguage::ChineseSimplified, "DOWNLOAD_PROGRESS", "正在下载第{0}/{1}个文件... {2,2}%"},
    {engine::SystemLanguage::ChineseSimplified, "DOWNLOAD_END", "更新文件下载完成，正在校验..."},
    {engine::SystemLanguage::ChineseSimplified, "UPDATE_FINISH", "正在初始化游戏..."},
    {engine::SystemLanguage::ChineseSimplified, "ERROR_OBB_GOOGLEPLAYDOWNLOADER", "当前设备不支持GooglePlayDownloader! 请尝试重新下载安装包。"},
    {engine::SystemLanguage::ChineseSimplified, "ERROR_OBB_EXTERNALSTORAGE", "获取SD卡失败，请检查是否开启读写权限。"},
    {engine::SystemLanguage::ChineseSimplified, "ERROR_OBB_DOWNLOAD", "下载失败! 请检查网络并重启游戏。"},
    {engine::SystemLanguage::ChineseSimplified, "OBB_FETCH", "当前游戏资源包不完整，点击“确定”下载完整资源包。"},
    {engine::SystemLanguage::ChineseSimplified, "ERROR_UPDATE_APPDATA", "游戏内置数据错误，请尝试重新下载安装包。"},
    {engine::SystemLanguage::ChineseSimplified, "ERROR_UPDATE_NETWORK", "获取更新信息失败，请检查网络连接。"},
    {engine::SystemLanguage::ChineseSimplified, "ERROR_UPDATE_SERVERHOTFIXCONFIG", "服务器更新信息配置有误，请截图并联系客服。"},
    {engine::SystemLanguage::ChineseSimplified, "ERROR_UPDATE_SERVERBUNDLEMANIFEST", "服务器更新信息内容有误，请截图并联系客服。"},
    {engine::SystemLanguage::ChineseSimplified, "ERROR_UPDATE_SERVERMISSINGHOTFIX", "服务器没有配置更新信息，请截图并联系客服。"},
    {engine::SystemLanguage::ChineseSimplified, "ERROR_UPDATE_DOWNLOADBUNDLE", "下载资源包失败，请检查手机储存空间与网络。"},
    {engine::SystemLanguage::ChineseSimplified, "ERROR_UPDATE_MOVEBUNDLE", "解压资源包失败，请检查是否开启读写权限。"},
    {engine::SystemLanguage::ChineseSimplified, "ERROR_BUNDLE_CRCMISMATCH", "资源包内容与服务器不匹配，请重新下载。"},
    {engine::SystemLanguage::ChineseSimplified, "ERROR_BUNDLE_CREATEFILE", "创建资源包文件失败，请检查是否开启读写权限。"},
    {engine::SystemLanguage::ChineseSimplified, "ERROR_BUNDLE_WRITEFILE", "写入资源包文件失败，请检查是否开启读写权限。"},
    {engine::SystemLanguage::ChineseSimplified, "ERROR_BUNDLE_NETWORK", "下载资源包失败，请检查网络连接。"},
    {engine::SystemLanguage::ChineseSimplified, "RETRY", "重试"},
    {engine::SystemLanguage::ChineseSimplified, "UPDATE", "更新"},
    {engine::SystemLanguage::ChineseSimplified, "QUIT", "退出"},
    {engine::SystemLanguage::ChineseSimplified, "OK", "确定"},
    {engine::SystemLanguage::ChineseSimplified, "REMIND", "提示"},
    // ChineseTraditional
    {engine::SystemLanguage::ChineseTraditional, "UPDATE_BEGIN", "正在檢查遊戲更新資訊..."},
    {engine::SystemLanguage::ChineseTraditional, "UPDATE_CHECK", "正在獲取遊戲更新資訊..."},
    {engine::SystemLanguage::ChineseTraditional, "UPDATE_FILESIZE_TIP", "本次更新需要下載{0:F1}MB的補丁文件。"},
    {engine::SystemLanguage::ChineseTraditional, "DOWNLOAD_BEGIN", "準備開始下載更新檔..."},
    {engine::SystemLanguage::ChineseTraditional, "DOWNLOAD_PROGRESS", "正在下載第{0}/{1}個文件... {2,2}%"},
    {engine::SystemLanguage::ChineseTraditional, "DOWNLOAD_END", "更新檔下載完成，正在校驗..."},
    {engine::SystemLanguage::ChineseTraditional, "UPDATE_FINISH", "正在初始化遊戲..."},
    {engine::SystemLanguage::ChineseTraditional, "ERROR_OBB_GOOGLEPLAYDOWNLOADER", "當前設備不支援GooglePlayDownloader! 請嘗試重新下載安裝包。"},
    {engine::SystemLanguage::ChineseTraditional, "ERROR_OBB_EXTERNALSTORAGE", "獲取SD卡失敗，請檢查是否開啟讀寫許可權。"},
    {engine::SystemLanguage::ChineseTraditional, "ERROR_OBB_DOWNLOAD", "下載失敗! 請檢查網路並重啟遊戲。"},
    {engine::SystemLanguage::ChineseTraditional, "OBB_FETCH", "當前遊戲資源包不完整，點擊“確定”下載完整資源包。"},
    {engine::SystemLanguage::ChineseTraditional, "ERROR_UPDATE_APPDATA", "遊戲內置資料錯誤，請嘗試重新下載安裝包。"},
    {engine::SystemLanguage::ChineseTraditional, "ERROR_UPDATE_NETWORK", "獲取更新資訊失敗，請檢查網路連接。"},
    {engine::SystemLanguage::ChineseTraditional, "ERROR_UPDATE_SERVERHOTFIXCONFIG", "伺服器更新資訊配置有誤，請截圖並聯繫客服。"},
    {engine::SystemLanguage::ChineseTraditional, "ERROR_UPDATE_SERVERBUNDLEMANIFEST", "伺服器更新資訊內容有誤，請截圖並聯繫客服。"},
    {engine::SystemLanguage::ChineseTraditional, "ERROR_UPDATE_SERVERMISSINGHOTFIX", "伺服器沒有配置更新資訊，請截圖並聯繫客服。"},
    {engine::SystemLanguage::ChineseTraditional, "ERROR_UPDATE_DOWNLOADBUNDLE", "下載資源包失敗，請檢查手機儲存空間與網路。"},
    {engine::SystemLanguage::ChineseTraditional, "ERROR_UPDATE_MOVEBUNDLE", "解壓資源包失敗，請檢查是否開啟讀寫許可權。"},
    {engine::SystemLanguage::ChineseTraditional, "ERROR_BUNDLE_CRCMISMATCH", "資源包內容與伺服器不匹配，請重新下載。"},
    {engine::SystemLanguage::ChineseTraditional, "ERROR_BUNDLE_CREATEFILE", "創建資源包檔失敗，請檢查是否開啟讀寫許可權。"},
    {engine::SystemLanguage::ChineseTraditional, "ERROR_BUNDLE_WRITEFILE", "寫入資源包檔失敗，請檢查是否開啟讀寫許可權。"},
    {engine::SystemLanguage::ChineseTraditional, "ERROR_BUNDLE_NETWORK", "下載資源包失敗，請檢查網路連接。"},
    {engine::SystemLanguage::ChineseTraditional, "RETRY", "重試"},
    {engine::SystemLanguage::ChineseTraditional, "UPDATE", "更新"},
    {engine::SystemLanguage::ChineseTraditional, "QUIT", "退出"},
    {engine::SystemLanguage::ChineseTraditional, "OK", "確定"},
    {engine::SystemLanguage::ChineseTraditional, "REMIND", "提示"},
    // Japanese
    {engine::SystemLanguage::Japanese, "UPDATE_BEGIN", "アップデート情報を確認中…"},
    {engine::SystemLanguage::Japanese, "UPDATE_CHECK", "アップデート情報を受取中…,"},
    {engine::SystemLanguage::Japanese, "UPDATE_FILESIZE_TIP", "新しいバージョンがありますので、アップデートをお願いします。\n データサイズ：{0:F1}MB"},
    {engine::SystemLanguage::Japanese, "DOWNLOAD_BEGIN", "データダウンロード準備中…"},
    {engine::SystemLanguage::Japanese, "DOWNLOAD_PROGRESS", "{0}/{1}個目のファイルダウンロード中... {2,2}%"},
    {engine::SystemLanguage::Japanese, "DOWNLOAD_END", "ダウンロードが完了しました、内容確認中…"},
    {engine::SystemLanguage::Japanese, "UPDATE_FINISH", "読み込み中です。データ通信は行いません"},
    {engine::SystemLanguage::Japanese, "ERROR_OBB_GOOGLEPLAYDOWNLOADER", ",このデバイスはGooglePlayDownloaderをサポートしていません！　もう一度ダウンロードしてください"},
    {engine::SystemLanguage::Japanese, "ERROR_OBB_EXTERNALSTORAGE", "SDカードの情報取得に失敗しました。読み取りおよび書き込み権限をご確認ください"},
    {engine::SystemLanguage::Japanese, "ERROR_OBB_DOWNLOAD", ",ダウンロードに失敗しました。インターネット環境を確認し、再起動してください"},
    {engine::SystemLanguage::Japanese, "OBB_FETCH", "データが不完全のため、再ダウンロードします。確定ボタンを押下してください"},
    {engine::SystemLanguage::Japanese, "ERROR_UPDATE_APPDATA", "データに不具合が発生しました。もう一度ダウンロードしてください"},
    {engine::SystemLanguage::Japanese, "ERROR_UPDATE_NETWORK", "アップデート情報の取得に失敗しました。インターネット環境をご確認ください"},
    {engine::SystemLanguage::Japanese, "ERROR_UPDATE_SERVERHOTFIXCONFIG", "サーバー更新に異常が発生しました、スクリーンショットを保存し運営にお問い合わせください"},
    {engine::SystemLanguage::Japanese, "ERROR_UPDATE_SERVERBUNDLEMANIFEST", "サーバー更新に異常が発生しました、スクリーンショットを保存し運営にお問い合わせください"},
    {engine::SystemLanguage::Japanese, "ERROR_UPDATE_SERVERMISSINGHOTFIX", "サーバー更新に異常が発生しました、スクリーンショットを保存し運営にお問い合わせください"},
    {engine::SystemLanguage::Japanese, "ERROR_UPDATE_DOWNLOADBUNDLE", "ダウンロードに失敗しました。端末の空きデータ容量をご確認ください"},
    {engine::SystemLanguage::Japanese, "ERROR_UPDATE_MOVEBUNDLE", "データ処理に問題が発生しました。読み取りおよび書き込み権限権限をご確認ください"},
    {engine::SystemLanguage::Japanese, "ERROR_BUNDLE_CRCMISMATCH", "データに問題が発生しました。もう一度ダウンロードしてください"},
    {engine::SystemLanguage::Japanese, "ERROR_BUNDLE_CREATEFILE", "データ処理に問題が発生しました。読み取りおよび書き込み権限権限を確認ください"},
    {engine::SystemLanguage::Japanese, "ERROR_BUNDLE_WRITEFILE", "データ処理に問題が発生しました。読み取りおよび書き込み権限権限を確認ください"},
    {engine::SystemLanguage::Japanese, "ERROR_BUNDLE_NETWORK", "ダウンロードに失敗しました。インターネット環境をご確認ください"},
    {engine::SystemLanguage::Japanese, "RETRY", "再試行"},
    {engine::SystemLanguage::Japanese, "UPDATE", "更新"},
    {engine::SystemLanguage::Japanese, "QUIT", "キャンセル"},
    {engine::SystemLanguage::Japanese, "OK", "確認"},
    {engine::SystemLanguage::Japanese, "REMIND", "ヘルプ"},
    // Korean
    {engine::SystemLanguage::Korean, "UPDATE_BEGIN", "게임 업데이트 확인 중..."},
    {engine::SystemLanguage::Korean, "UPDATE_CHECK", "게임 업데이트 획득 중..."},
    {engine::SystemLanguage::Korean, "UPDATE_FILESIZE_TIP", "이번 업데이트는 {0:F1}MB를 다운로드 합니다."},
    {engine::SystemLanguage::Korean, "DOWNLOAD_BEGIN", "다운로드 준비 중..."},
    {engine::SystemLanguage::Korean, "DOWNLOAD_PROGRESS", "파일{0}/{1} 다운로드 중... {2,2}%"},
    {engine::SystemLanguage::Korean, "DOWNLOAD_END", "업데이트 다운로드 완료, 검사 중..."},
    {engine::SystemLanguage::Korean, "UPDATE_FINISH", "게임 초기화 중..."},
    {engine::SystemLanguage::Korean, "ERROR_OBB_GOOGLEPLAYDOWNLOADER", "해당 기기는 GooglePlayDownloader를 지원하지 않습니다! 다시 다운로드 하세요."},
    {engine::SystemLanguage::Korean, "ERROR_OBB_EXTERNALSTORAGE", "SD카드 검색 실패, 권한을 검사해 주세요."},
    {engine::SystemLanguage::Korean, "ERROR_OBB_DOWNLOAD", "다운로드 실패! 인터넷 상태를 검사해 주세요."},
    {engine::SystemLanguage::Korean, "OBB_FETCH", "게임의 내용이 불완정 합니다, <확인>을 클릭하여 완정한 내용을 다운로드 하세요."},
    {engine::SystemLanguage::Korean, "ERROR_UPDATE_APPDATA", "게임내 데이터 오류, 게임을 다시 다운로드 하세요."},
    {engine::SystemLanguage::Korean, "ERROR_UPDATE_NETWORK", "업데이트 확인 오류, 인터넷 상태를 검사해 주세요."},
    {engine::SystemLanguage::Korean, "ERROR_UPDATE_SERVERHOTFIXCONFIG", "서버 업데이트 데이터 오류, 캡처하여 고객센터에 보내주세요."},
    {engine::SystemLanguage::Korean, "ERROR_UPDATE_SERVERBUNDLEMANIFEST", "서버 업데이트 데이터 내용 오류, 캡처하여 고객센터에 보내주세요."},
    {engine::SystemLanguage::Korean, "ERROR_UPDATE_SERVERMISSINGHOTFIX", "서버에 업데이트 데이터가 없습니다, 캡처하여 고객센터에 보내주세요."},
    {engine::SystemLanguage::Korean, "ERROR_UPDATE_DOWNLOADBUNDLE", "자원 패키지 다운로드 실패, 인터넷 상태와 저장 공간을 검사해 주세요."},
    {engine::SystemLanguage::Korean, "ERROR_UPDATE_MOVEBUNDLE", "압축 풀기 실패, 권한을 검사해 주세요"},
    {engine::SystemLanguage::Korean, "ERROR_BUNDLE_CRCMISMATCH", "자원 패키지가 버전과 불일치 합니다.다시 다운로드 하세요."},
    {engine::SystemLanguage::Korean, "ERROR_BUNDLE_CREATEFILE", "자원 패키지 파일 만들기 실패, 권한을 검사해 주세요."},
    {engine::SystemLanguage::Korean, "ERROR_BUNDLE_WRITEFILE", "자원 패키지 로딩 실패, 권한을 검사해 주세요."},
    {engine::SystemLanguage::Korean, "ERROR_BUNDLE_NETWORK", "자원 패키지 다운로드 실패, 인터넷 상태를 검사해 주세요."},
    {engine::SystemLanguage::Korean, "RETRY", "다시"},
    {engine::SystemLanguage::Korean, "UPDATE", "업데이트"},
    {engine::SystemLanguage::Korean, "QUIT", "퇴출"},
    {engine::SystemLanguage::Korean, "OK", "확인"},
    {engine::SystemLanguage::Korean, "REMIND", "도움말"},
};

// Null until a language is chosen. It points into the static map of translations() and owns
// nothing. Adding keys or languages is fine, because std::map keeps its elements in place on
// insertion. Erasing the table in use or clearing the outer map through the reference
// translations() returns would leave this pointer dangling.
const BXLocalize::Table* g_inUse = nullptr;

}  // namespace

// The tables are built on the first call, and later calls return the same object. The reference is
// writable and shared, so a change made through it lasts for the rest of the process.
// ResetForTests doesn't rebuild the tables.
std::map<engine::SystemLanguage, BXLocalize::Table>& BXLocalize::translations() {
    static std::map<engine::SystemLanguage, Table> tables = [] {
        std::map<engine::SystemLanguage, Table> t;
        // The index operator creates a language's table at its first row. emplace doesn't replace
        // an existing key, so if a language had two rows with the same key, the earlier one would
        // win; AddTranslation, by contrast, overwrites.
        for (const Entry& e : kBuiltin) t[e.language].emplace(e.key, e.text);
        return t;
    }();
    return tables;
}

// Both Get overloads come through here, so the language is settled by whichever read or
// ForceSetLanguage call happens first. The result is the live table and not a copy: a text added
// later for that language is visible through a reference already held.
const BXLocalize::Table& BXLocalize::translation() {
    // The system is asked only while no table is chosen, so a change of the device language during
    // the run has no effect here. ForceSetLanguage uses translations() and not this method, so the
    // two don't call each other in a loop. It leaves the pointer set in every case, which makes
    // the dereference below valid.
    if (!g_inUse) ForceSetLanguage(engine::Application::systemLanguage());
    return *g_inUse;
}

// Can be called at any time, before or after the first read. Texts already handed out stay in the
// old language, as Get returns strings by value; a screen has to read its keys again to show the
// new one.
void BXLocalize::ForceSetLanguage(engine::SystemLanguage language) {
    // The built-in rows have no table for plain Chinese. Without this step, a first call with it
    // would end up in English.
    if (language == engine::SystemLanguage::Chinese) language = engine::SystemLanguage::ChineseSimplified;
    auto& all = translations();
    // A language without a table leaves the current choice alone. With Korean in use, asking for
    // French keeps Korean; with nothing in use yet, the pointer is still null and the next line
    // picks English.
    if (auto it = all.find(language); it != all.end()) g_inUse = &it->second;
    // The index operator creates an empty table if the English one is absent, so the pointer can't
    // remain null after this line.
    if (!g_inUse) g_inUse = &all[engine::SystemLanguage::English];
}

// Adds a text or replaces the existing one, built-in texts included. A language not seen before
// gets a new table holding just this key. It isn't put in use by that: ForceSetLanguage must be
// called for it if a table is already chosen, and its other keys then read as missing until they
// are added too.
void BXLocalize::AddTranslation(engine::SystemLanguage language, const std::string& key, const std::string& value) {
    // The language is taken as given, without the change from Chinese to ChineseSimplified that
    // ForceSetLanguage makes.
    translations()[language][key] = value;
}

// Returns the stored text untouched, so placeholders stay in it: UPDATE_FILESIZE_TIP would show a
// literal {0:F1}. Use this overload for texts without arguments, such as RETRY.
std::string BXLocalize::Get(std::string_view key) {
    const Table& t = translation();
    // The table's std::less<> ordering lets find compare a string_view directly, without building
    // a std::string for each lookup.
    if (auto it = t.find(key); it != t.end()) return it->second;
    return "Missing Translation " + std::string(key);
}

// Fills the numbered placeholders from the list, counted from 0. For DOWNLOAD_PROGRESS the
// arguments are the file number, the file count and the percentage, in that order; {2,2} pads the
// third to two characters, so that 7 and 42 take the same width.
std::string BXLocalize::Get(std::string_view key, std::initializer_list<FormatArg> args) {
    const Table& t = translation();
    if (auto it = t.find(key); it != t.end()) return Format(it->second, args);
    // The arguments are dropped on a miss, and the key is appended so the gap can be traced: an
    // unknown key "FOO" gives "Missing Translation FOO".
    return "Missing Translation " + std::string(key);
}

// Clears just the choice of language. Texts put in by AddTranslation stay in the static tables, so
// a test that adds or overrides some still affects the tests that run after it in the same
// process.
void BXLocalize::ResetForTests() { g_inUse = nullptr; }

}  // namespace BX::Conf
