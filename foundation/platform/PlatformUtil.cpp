/*
 * Carries out device requests by calling Java classes and objects through the android wrappers and
 * turning their answers into C++ values. Handles used repeatedly sit in one shared State(), made
 * on first use, and most calls that need the activity reach it through CurrentActivity(). Answers
 * that come later take two routes: a permission answer arrives as a message whose id finds the
 * stored handler, while the date and image pickers are polled by a coroutine until their static
 * "done" turns positive. Brightness, battery and group link calls turn Java failures into a
 * fallback result.
 */
#include "foundation/platform/PlatformUtil.h"

#include <cmath>

#include "foundation/debug/Debug.h"
#include "foundation/paths/PathUtil.h"
#include "foundation/text/IntParse.h"
#include "platform/android/StandardClasses.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/Handheld.h"

namespace BX::Util::Platform {
namespace {

using android::AsBool;
using android::AsInt;
using android::AsObject;
using android::JavaClass;
using android::JavaObject;
using android::Value;

constexpr const char* kBatteryChanged = "android.intent.action.BATTERY_CHANGED";
constexpr const char* kSettingsSystem = "android.provider.Settings$System";
// The read and the write of the brightness share this key, so that one sees what the other stored.
constexpr const char* kBrightness = "screen_brightness";

// The handles made on first use and kept for the run (class-wide, main thread only).
struct Handles {
    JavaObject currentActivity;
    std::optional<JavaClass> datePicker, fileUtils, imagePicker, zip;
    // Optional because OnDestroy gives these two back; an empty slot means the next battery query
    // has to fill it again.
    std::optional<JavaObject> intentFilter, batteryIntent;
};
// The static is built at the first call, so no Java handle is made during program start-up.
Handles& State() {
    static Handles handles;
    return handles;
}

// The name counts only while the slot is empty; afterwards the slot's class is returned whatever
// name is passed. Each slot must therefore be used with one name, as the accessors below do.
JavaClass& Cached(std::optional<JavaClass>& slot, const char* name) {
    if (!slot) slot.emplace(name);
    return *slot;
}

// Emptying the slot after the release matters: a slot still filled with a released handle would
// pass the "made already" test and be used again.
void Dispose(std::optional<JavaObject>& slot) {
    if (slot) slot->Dispose();
    slot.reset();
}


}  // namespace

const std::vector<uint8_t>& PlatformUtil::BogusBytes() {
    // isBogus compares these bytes whole, so a change to a single one would stop the placeholder
    // from being recognised.
    static const std::vector<uint8_t> bytes = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
        0x00, 0x08, 0x00, 0x00, 0x00, 0x08, 0x08, 0x02, 0x00, 0x00, 0x00, 0x4b, 0x6d, 0x29, 0xdc, 0x00, 0x00, 0x00,
        0x41, 0x49, 0x44, 0x41, 0x54, 0x08, 0x1d, 0x55, 0x8e, 0x51, 0x0a, 0x00, 0x30, 0x08, 0x42, 0x6b, 0xec, 0xfe,
        0x57, 0x6e, 0x6a, 0x23, 0xac, 0x8f, 0x4a, 0xf3, 0x41, 0x59, 0x55, 0x81, 0xca, 0x64, 0xef, 0x92, 0x73, 0xb8,
        0xb7, 0x0b, 0x6d, 0x21, 0x1d, 0x7e, 0x72, 0x8d, 0x4b, 0xd5, 0x41, 0x2c, 0x83, 0x46, 0x18, 0x61, 0x2e, 0x32,
        0x22, 0x48, 0x19, 0x27, 0xb5, 0x09, 0xfb, 0xcd, 0x0e, 0x0a, 0x4e, 0x7b, 0x2b, 0x23, 0x11, 0x11, 0xe4, 0x6d,
        0xa4, 0xdb, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82,
    };
    return bytes;
}

// ---- handles ----

android::JavaObject& PlatformUtil::CurrentActivity() {
    Handles& s = State();
    // Once fetched, the activity is kept and not asked for again; a handle that still tests empty
    // is fetched anew at the next call.
    if (!s.currentActivity) s.currentActivity = JavaObject(AsObject(JavaClass(android::kPlayerClass).GetStatic("currentActivity")));
    return s.currentActivity;
}

android::JavaClass& PlatformUtil::DatePicker() { return Cached(State().datePicker, android::kDatePickerClass); }
android::JavaClass& PlatformUtil::FileUtilClass() { return Cached(State().fileUtils, android::kFileClass); }
android::JavaClass& PlatformUtil::ImagePicker() { return Cached(State().imagePicker, android::kImagePickerClass); }
android::JavaClass& PlatformUtil::AndroidZipClass() { return Cached(State().zip, android::kZipClass); }

// ---- life cycle ----

void PlatformUtil::Awake() {
    SingletonManager<PlatformUtil>::Awake();
    // The string is the name the Android side sends its answer to, so it must stay as it is even
    // if the method is renamed.
    OnMessage("GrantPermissionCallback", [this](const std::string& p) { GrantPermissionCallback(p); });
}

void PlatformUtil::OnDestroy() {
    // Just the two battery handles are released. The activity and the picker, file and zip classes
    // stay in State() and serve later static calls.
    Handles& s = State();
    Dispose(s.intentFilter);
    Dispose(s.batteryIntent);
    SingletonManager<PlatformUtil>::OnDestroy();
}

// ---- device ----

std::string PlatformUtil::AndroidGetDeviceVersion() {
    // RELEASE is the version text shown to users, such as "13", not the numeric API level.
    return android::AsString(JavaClass("android.os.Build$VERSION").GetStatic("RELEASE"));
}

std::string PlatformUtil::AndroidGetDeviceName() { return android::AsString(JavaClass("android.os.Build").GetStatic("MODEL")); }

int PlatformUtil::GetStatusBarHeight() {
    JavaObject window(AsObject(CurrentActivity().Call("getWindow")));
    JavaObject view(AsObject(window.Call("getDecorView")));
    JavaObject rect = JavaObject::New("android.graphics.Rect");
    // The call fills the rect passed to it, so "top" may be read only afterwards. A visible area
    // that begins 80 pixels down gives a bar height of 80.
    view.Call("getWindowVisibleDisplayFrame", {rect.Raw()});
    const int top = AsInt(rect.Get("top"));
    rect.Dispose();
    view.Dispose();
    window.Dispose();
    return top;
}

void PlatformUtil::Vibrate() { engine::Handheld::Vibrate(); }

// ---- permissions ----

void PlatformUtil::AndroidGrantPermission(const std::string& permission, PermissionHandler handler) {
    // The id is fresh because entries are never removed. If handler 1 of 1, 2 and 3 were dropped
    // after its answer, Count() would be 2 and the next request would get id 3, which is still in
    // use.
    const int32_t id = permissionHandlers.Count() + 1;
    // Stored before the Java call, so that an answer finds its handler however soon it comes.
    permissionHandlers.Add(id, std::move(handler));
    JavaClass(android::kPermissionClass).CallStatic("grantPermission", {permission, id});
}

void PlatformUtil::GrantPermissionCallback(const std::string& p) {
    int32_t value = 0;
    if (!Text::IntParse::TryParseInt32(p, value)) {
        Debug::LogErrorFormat("[PlatformUtil] GrantPermissionCallback: \"{0}\" is not a request id", p);
        return;
    }
    // The smallest int has no positive counterpart, and no request ever has its id.
    if (value == INT32_MIN) {
        Debug::LogErrorFormat("[PlatformUtil] GrantPermissionCallback: \"{0}\" is not a request id", p);
        return;
    }
    PermissionHandler handler;
    // "5" runs handler 5 with true and "-5" runs it with false; an unknown id is ignored without a
    // log. The handler stays stored, so a repeated answer runs it again.
    if (permissionHandlers.TryGetValue(value < 0 ? -value : value, handler) && handler) handler(value >= 0);
}

bool PlatformUtil::AndroidCheckSystemWritePermission(bool requestIfNotGranted) {
    return AsBool(JavaClass(android::kPermissionClass).CallStatic("checkSystemWritePermission", {requestIfNotGranted}));
}

// ---- brightness ----

void PlatformUtil::SetScreenBrightness(float value) {
    // This check stands outside the try below, so a Java failure in it reaches the caller, unlike
    // a failed write.
    if (!AndroidCheckSystemWritePermission(false)) return;
    // The product is taken in single precision, as the level always was: 0.3 gives 76.5,
    // which rounds to the even 76. NaN and negatives write 0.
    const float product = value * 255.0f;
    // NaN fails both comparisons and keeps this 0. The limits are tested before the cast because
    // converting a float outside the int range is undefined. An input of 0.5 gives 127.5 and is
    // written as 128.
    int32_t level = 0;
    if (product >= 255.0f)
        level = 255;
    else if (product > 0.0f)
        level = static_cast<int32_t>(std::nearbyint(product));
    try {
        Value resolver = CurrentActivity().Call("getContentResolver");
        JavaClass(kSettingsSystem).CallStatic("putInt", {resolver, kBrightness, level});
    } catch (...) {
    }
}

float PlatformUtil::GetSystemBrightness() { return TryGetSystemBrightness().value_or(0.0f); }

std::optional<float> PlatformUtil::TryGetSystemBrightness() {
    try {
        Value resolver = CurrentActivity().Call("getContentResolver");
        // The two-argument getInt throws when the setting is missing, which ends as nullopt and
        // not as a brightness of 0. A written 0.5 is stored as 128 and reads back as about 0.502.
        return static_cast<float>(AsInt(JavaClass(kSettingsSystem).CallStatic("getInt", {resolver, kBrightness}))) / 255.0f;
    } catch (...) {
        return std::nullopt;
    }
}

// ---- battery ----

std::optional<android::JavaObject> PlatformUtil::RegisterBatteryIntent() {
    JavaObject& activity = CurrentActivity();
    if (!activity) return std::nullopt;
    Handles& s = State();
    if (!s.intentFilter) s.intentFilter = JavaObject::New("android.content.IntentFilter", {kBatteryChanged});
    // With a null receiver Android registers nothing and returns the last battery broadcast at
    // once. The intent is fetched at each call to keep the figures current; just the filter is
    // reused.
    s.batteryIntent = JavaObject(AsObject(activity.Call("registerReceiver", {nullptr, s.intentFilter->Raw()})));
    return s.batteryIntent;
}

float PlatformUtil::GetBatteryLevel() {
    try {
        auto intent = RegisterBatteryIntent();
        if (!intent) return -1.0f;
        // The -1 is the default getIntExtra returns when the broadcast lacks the value, and the
        // test below looks for it.
        const int32_t level = AsInt(intent->Call("getIntExtra", {"level", int32_t{-1}}));
        const int32_t scale = AsInt(intent->Call("getIntExtra", {"scale", int32_t{-1}}));
        // A scale of 0 or below cannot make a percentage: treated like a missing one.
        if (level == -1 || scale == -1 || scale <= 0) return 50.0f;
        // A level of 45 on a scale of 50 gives 90.
        return static_cast<float>(level) * 100.0f / static_cast<float>(scale);
    } catch (...) {
        return -1.0f;
    }
}

BatteryState PlatformUtil::GetBatteryState() {
    try {
        auto intent = RegisterBatteryIntent();
        if (!intent) return BatteryState::None;
        // These are the status codes of Android's BatteryManager. Discharging (3) and not charging
        // (4) share one result, and a missing status (-1) falls to None.
        switch (AsInt(intent->Call("getIntExtra", {"status", int32_t{-1}}))) {
            case 2: return BatteryState::Charging;
            case 3:
            case 4: return BatteryState::NotCharge;
            case 5: return BatteryState::Full;
            default: return BatteryState::None;
        }
    } catch (...) {
        return BatteryState::None;
    }
}

// ---- clipboard, files, zip ----

void PlatformUtil::CopyToClipboard(const std::string& buffer) {
    JavaClass(android::kClipboardClass).CallStatic("copyToClipboard", {buffer});
}

bool PlatformUtil::CopyFile(const std::string& srcPath, const std::string& destPath) {
    // False is the Java side's own answer, while an exception passes through, so callers have two
    // kinds of failure to handle. The zip calls below work the same way.
    return AsBool(FileUtilClass().CallStatic("CopyFile", {srcPath, destPath}));
}

bool PlatformUtil::CopyFileFromStreamingAssets(const std::string& relativePath, const std::string& destPath) {
    return AsBool(FileUtilClass().CallStatic("CopyFileFromStreamingAssets", {relativePath, destPath}));
}

bool PlatformUtil::UnzipFile(const std::string& zipFilePath, const std::string& unzipDir, const std::string& filter) {
    return AsBool(AndroidZipClass().CallStatic("UnzipFile", {zipFilePath, unzipDir, filter}));
}

bool PlatformUtil::UnzipFileFromStreamingAssets(const std::string& relativePath, const std::string& unzipDir,
                                                const std::string& filter) {
    return AsBool(AndroidZipClass().CallStatic("UnzipFileFromStreamingAssets", {relativePath, unzipDir, filter}));
}

bool PlatformUtil::ZipFile(const std::string& srcPath, const std::string& destPath) {
    return AsBool(AndroidZipClass().CallStatic("ZipFileOrDirectory", {srcPath, destPath}));
}

// ---- pickers ----

void PlatformUtil::DatePick(DatePickHandler handler, int32_t originDate) {
    // Both pickers poll as coroutines of this component, so this ends an image poll too, and the
    // handler of the pick it ends is not called.
    StopAllCoroutines();
    dateHandler = std::move(handler);
    // An empty handler therefore just cancels the pick in progress, without opening a picker.
    if (!dateHandler) return;
    DatePicker().CallStatic("Pick", {originDate});
    StartCoroutine(DatePoll());
}

void PlatformUtil::ImagePick(bool useCamera, ImagePickHandler handler, int32_t maxSize) {
    StopAllCoroutines();
    imageHandler = std::move(handler);
    if (!imageHandler) return;
    ImagePicker().CallStatic("Pick", {useCamera, maxSize});
    StartCoroutine(ImagePoll());
}

namespace {

// The picker's static "done": positive once the user has picked. A value of the wrong
// type is a broken answer: logged, and the poll ends.
std::optional<int32_t> ReadDone(JavaClass& picker, const char* what) {
    try {
        return AsInt(picker.GetStatic("done"));
    } catch (const std::exception& e) {
        Debug::LogErrorFormat("[PlatformUtil] {0} pick: cannot read \"done\": {1}", what, e.what());
        return std::nullopt;
    }
}

// The picked image, or nothing when the bytes do not decode or decode to the placeholder.
std::shared_ptr<engine::Texture2D> DecodePicked(const std::vector<uint8_t>& bytes) {
    auto texture = std::make_shared<engine::Texture2D>("ImagePicker", bytes);
    // A size of 0 is how data that doesn't decode shows itself here, so it is tested before the
    // placeholder comparison.
    if (texture->width() <= 0 || texture->height() <= 0) {
        Debug::LogError("[PlatformUtil] image pick: the picked data is not an image");
        return nullptr;
    }
    if (PlatformUtil::isBogus(texture.get())) return nullptr;
    return texture;
}

}  // namespace

engine::Routine PlatformUtil::DatePoll() {
    // Puts the first look at "done" off to a later frame, so the handler doesn't run while
    // DatePick is still on the stack.
    co_yield nullptr;
    for (;;) {
        const std::optional<int32_t> done = ReadDone(DatePicker(), "date");
        // An unreadable flag drops the handler without calling it, so the caller gets no answer
        // for this pick.
        if (!done) {
            dateHandler = nullptr;
            co_return;
        }
        if (*done > 0) {
            // Taken out before the call, so a handler that starts a new pick keeps it.
            DatePickHandler handler = std::move(dateHandler);
            dateHandler = nullptr;
            // The flag is also the result: the positive number that ends the poll is the date
            // handed over.
            handler(static_cast<int64_t>(*done));
            co_return;
        }
        co_yield nullptr;
    }
}

engine::Routine PlatformUtil::ImagePoll() {
    co_yield nullptr;
    for (;;) {
        const std::optional<int32_t> done = ReadDone(ImagePicker(), "image");
        if (!done) {
            imageHandler = nullptr;
            co_return;
        }
        if (*done > 0) {
            std::vector<uint8_t> bytes;
            const Value data = ImagePicker().GetStatic("data");
            // Null data is accepted silently and another type is logged; both leave bytes empty,
            // and the handler still runs, with a null texture.
            if (const auto* array = data.AsBytes())
                bytes = *array;
            else if (!data.IsNull())
                Debug::LogErrorFormat("[PlatformUtil] image pick: \"data\" is {0}, not a byte array", data.TypeName());
            std::shared_ptr<engine::Texture2D> texture = bytes.empty() ? nullptr : DecodePicked(bytes);
            ImagePickHandler handler = std::move(imageHandler);
            imageHandler = nullptr;
            // The handler can't be empty: ImagePick starts no poll without one, and it stops the
            // old poll before replacing it.
            handler(std::move(texture));
            co_return;
        }
        co_yield nullptr;
    }
}

bool PlatformUtil::isBogus(const engine::Texture2D* texture) {
    if (!texture) return true;
    // The size test settles most pictures without touching their bytes. A real 8x8 picture passes
    // it but is still told apart by the byte comparison.
    if (texture->width() != 8 || texture->height() != 8) return false;
    return isBogus(&texture->encoded());
}

bool PlatformUtil::isBogus(const std::vector<uint8_t>* bytes) {
    if (!bytes) return true;
    if (bytes->size() != BogusBytes().size()) return false;
    return *bytes == BogusBytes();
}

// ---- intents and the UI thread ----

bool PlatformUtil::OneKeyJoinQQGroup(const std::string& QQGroupKey) {
    try {
        // The argument is parsed as a complete URI, so it has to be the whole link and not a bare
        // key. If no installed app opens it, startActivity throws and the result is false.
        Value uri = JavaClass("android.net.Uri").CallStatic("parse", {QQGroupKey});
        JavaObject intent = JavaObject::New("android.content.Intent");
        intent.Call("setData", {uri});
        CurrentActivity().Call("startActivity", {intent.Raw()});
        return true;
    } catch (...) {
        return false;
    }
}

void PlatformUtil::Share(const std::string& title, const std::string& text, const std::string& imagePath) {
    JavaObject& activity = CurrentActivity();
    JavaClass intentClass("android.content.Intent");
    JavaObject intent(intentClass.New());
    intent.Call("setAction", {intentClass.GetStatic("ACTION_SEND")});
    if (imagePath.empty()) {
        intent.Call("setType", {"text/plain"});
    } else {
        intent.Call("setType", {"image/*"});
        JavaObject file = JavaObject::New("java.io.File", {imagePath});
        Value context = activity.Call("getApplicationContext");
        if (!context.IsNull()) {
            // Other apps can't open a plain file path of this one, so the image goes out as a
            // content URI. The authority must match the provider declared in the manifest: package
            // com.example.game needs com.example.game.fileprovider. A file outside the provider's
            // configured paths makes this call throw, and that reaches the caller.
            Value uri = JavaClass("androidx.core.content.FileProvider")
                            .CallStatic("getUriForFile", {context, PathUtil::GetPackageName() + ".fileprovider", file.Raw()});
            intent.Call("putExtra", {intentClass.GetStatic("EXTRA_STREAM"), uri});
        }
    }
    intent.Call("putExtra", {intentClass.GetStatic("EXTRA_SUBJECT"), title});
    intent.Call("putExtra", {intentClass.GetStatic("EXTRA_TITLE"), title});
    intent.Call("putExtra", {intentClass.GetStatic("EXTRA_TEXT"), text});
    activity.Call("startActivity", {intent.Raw()});
}

void PlatformUtil::MakeToast(const std::string& content) {
    JavaObject& activity = CurrentActivity();
    auto runnable = std::make_shared<android::Runnable>();
    // The activity and the text are captured by value because the UI thread may run this after
    // MakeToast has returned, when the caller's string may be gone.
    runnable->run = [context = activity.Raw(), content] {
        JavaObject toast(AsObject(JavaClass("android.widget.Toast").CallStatic("makeText", {context, content, int32_t{0}})));
        toast.Call("show");
    };
    activity.Call("runOnUiThread", {runnable});
}

void PlatformUtil::iOSGrantMediaPermission(int /*type*/, PermissionHandler handler) {
    // Refuses at once, inside the call, so code that waits for an answer still gets one;
    // AndroidGrantPermission takes its answer from a later message.
    if (handler) handler(false);
}

}  // namespace BX::Util::Platform
