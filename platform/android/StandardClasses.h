#pragma once
// The classes a fresh Runtime holds: the Android system classes the game calls, the
// engine's player class with the current activity, and the application's own helper
// classes (permission, clipboard, file copy, zip, date picker, image picker), each
// with a plain default answer that tests replace where they need another.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace android {

class Runtime;

// The engine's player class; its static object field "currentActivity" is the activity.
inline constexpr const char* kPlayerClass = "com.bx.engine.EnginePlayer";
inline constexpr const char* kActivityClass = "com.bx.engine.EngineActivity";

// The application's helper classes, by role.
inline constexpr const char* kPermissionClass = "com.bx.shop.PermissionHelper";
inline constexpr const char* kClipboardClass = "com.bx.shop.ClipboardHelper";
inline constexpr const char* kFileClass = "com.bx.shop.FileHelper";
inline constexpr const char* kZipClass = "com.bx.shop.ZipHelper";
inline constexpr const char* kDatePickerClass = "com.bx.shop.DatePicker";
inline constexpr const char* kImagePickerClass = "com.bx.shop.ImagePicker";

// The device the system classes describe, as static fields of this stand-in class:
//   "externalStorageDirectory" (string) what Environment.getExternalStorageDirectory names
//   "packageName" (string)              what the activity's getPackageName gives
//   "statusBarTop" (int)                top of the decor view's visible display frame
//   "batteryLevel", "batteryScale", "batteryStatus" (int, or null: the extra is absent)
//   "setting.<name>" (int)              Settings.System values; absent ones throw on getInt
//   "writeSettingsGranted" (bool)       the permission helper's checkSystemWritePermission
inline constexpr const char* kDeviceClass = "bx.standin.Device";

inline constexpr const char* kDefaultPackageName = "com.bx.shop";
inline constexpr const char* kDefaultExternalStorage = "/storage/emulated/0";

void InstallStandardClasses(Runtime& runtime);

// The permission helper's answer to request id: the message "GrantPermissionCallback"
// to "SingletonManagers" with the id, negated when refused.
void AnswerPermission(Runtime& runtime, int32_t id, bool granted);

// Several answer values as one message text: joined by commas.
std::string JoinAnswer(std::initializer_list<std::string_view> values);

}  // namespace android
