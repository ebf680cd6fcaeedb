#pragma once
// PlatformUtil: the calls to the Android side that belong to no SDK (device model and
// version, permissions, brightness, status bar, clipboard, battery, vibration, toast,
// sharing, a messenger group link, file copy and zip, date and image pickers). A
// component singleton on "SingletonManagers", so the Android side can answer a
// permission request with the message "GrantPermissionCallback". Main thread only;
// the toast is shown on the Android UI thread.
//
// Android-side failures (android::JavaException) reach the caller, except where an
// operation says it catches them.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/containers/SimpleDict.h"
#include "foundation/singleton/SingletonManager.h"
#include "platform/android/JavaClass.h"
#include "platform/engine/Routine.h"

namespace engine {
class Texture2D;
}

namespace BX::Util::Platform {

using PermissionHandler = std::function<void(bool granted)>;
using DatePickHandler = std::function<void(int64_t date)>;
using ImagePickHandler = std::function<void(std::shared_ptr<engine::Texture2D> texture)>;

enum class BatteryState { None = 0, Charging = 1, NotCharge = 2, Full = 3 };

class PlatformUtil : public SingletonManager<PlatformUtil> {
public:
    static constexpr const char* NativeShareKey = "PlatformUtilNativeShare";
    // The 8x8 RGB placeholder image, as a PNG file: what a failed image decode shows.
    static const std::vector<uint8_t>& BogusBytes();

    // ---- device ----
    static std::string AndroidGetDeviceVersion();
    static std::string AndroidGetDeviceName();
    static int GetStatusBarHeight();
    static void Vibrate();

    // ---- permissions ----
    // Asks for a runtime permission; the handler gets the answer later. Ids run 1, 2, 3...
    void AndroidGrantPermission(const std::string& permission, PermissionHandler handler);
    // The Android side's answer: the request id as decimal text, negated when refused.
    void GrantPermissionCallback(const std::string& p);
    static bool AndroidCheckSystemWritePermission(bool requestIfNotGranted);

    // ---- brightness (0 to 1) ----
    // Writes value x 255, rounded half to even and clamped to 0..255; nothing without
    // the write-settings permission. A failure of the write is swallowed.
    static void SetScreenBrightness(float value);
    // The system brightness / 255, or 0 when it cannot be read.
    static float GetSystemBrightness();
    // The same, with nothing when it cannot be read (0 is also a brightness).
    static std::optional<float> TryGetSystemBrightness();

    // ---- battery ----
    // level x 100 / scale; 50 when the broadcast lacks level or scale; -1 without an
    // activity or on a failure.
    static float GetBatteryLevel();
    static BatteryState GetBatteryState();

    // ---- clipboard, files, zip ----
    static void CopyToClipboard(const std::string& buffer);
    static bool CopyFile(const std::string& srcPath, const std::string& destPath);
    static bool CopyFileFromStreamingAssets(const std::string& relativePath, const std::string& destPath);
    static bool UnzipFile(const std::string& zipFilePath, const std::string& unzipDir, const std::string& filter);
    static bool UnzipFileFromStreamingAssets(const std::string& relativePath, const std::string& unzipDir,
                                             const std::string& filter);
    static bool ZipFile(const std::string& srcPath, const std::string& destPath);

    // ---- pickers (one poll at a time: a new pick ends the one in progress) ----
    void DatePick(DatePickHandler handler, int32_t originDate);
    void ImagePick(bool useCamera, ImagePickHandler handler, int32_t maxSize);
    // True for no texture or the 8x8 placeholder image.
    static bool isBogus(const engine::Texture2D* texture);
    static bool isBogus(const std::vector<uint8_t>* bytes);

    // ---- intents and the UI thread ----
    // Opens a messenger group link; false on any failure.
    static bool OneKeyJoinQQGroup(const std::string& QQGroupKey);
    static void Share(const std::string& title, const std::string& text, const std::string& imagePath);
    // A short toast, shown on the Android UI thread.
    static void MakeToast(const std::string& content);

    // ---- members of the other mobile platform and local notifications: no-ops ----
    static bool iOSNativeReview() { return false; }
    static bool iOSForceToSpeaker() { return false; }
    void iOSGrantMediaPermission(int type, PermissionHandler handler);
    static void iOSSaveToAlbum(const std::string&) {}
    static void InitNotifications() {}
    static void RegisterNotification(int, const std::string&, int64_t /*triggerTime*/, bool, int) {}
    static void RegisterNotificationWithEpoch(int, const std::string&, int, bool, int) {}
    static void RegisterNotificationInSeconds(int, const std::string&, int, bool, int) {}
    static void ClearAllNotification(int) {}

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static android::JavaObject& CurrentActivity();
    static android::JavaClass& DatePicker();
    static android::JavaClass& FileUtilClass();
    static android::JavaClass& ImagePicker();
    static android::JavaClass& AndroidZipClass();
    static std::optional<android::JavaObject> RegisterBatteryIntent();

    engine::Routine DatePoll();
    engine::Routine ImagePoll();

    DataStructure::SimpleDict<PermissionHandler> permissionHandlers{5};
    DatePickHandler dateHandler;
    ImagePickHandler imageHandler;
};

}  // namespace BX::Util::Platform
