/*
 * Fills a runtime with class definitions whose methods are small lambdas over the runtime's fields
 * and statics. Device facts sit as statics on kDeviceClass and are read at call time, so a test
 * that changes one sees it in the next call. Objects such as intents, files and addresses are
 * plain field holders: one method writes a field and another reads it under the same name, so the
 * two spellings must stay equal. Permission answers travel the other way, as messages to the
 * engine.
 */
#include "platform/android/StandardClasses.h"

#include "platform/android/ClassDef.h"
#include "platform/android/MediaScanner.h"
#include "platform/android/Runtime.h"
#include "platform/android/SdkActivities.h"

namespace android {
namespace {

Value Self(Call& call) { return call.self; }

// An object field made on first use and kept (the activity's window, resolver, ...).
Value Member(Call& call, std::string_view field, std::string_view cls) {
    // The first call makes the object and stores it, so two getWindow calls on one activity give
    // the same window. A field that already holds an object is returned as it is, and one set back
    // to null is filled anew.
    Value v = call.runtime.Field(call.self, field);
    if (v.IsNull()) {
        v = call.runtime.Make(cls);
        call.runtime.SetField(call.self, field, v);
    }
    return v;
}

Value DeviceValue(Call& call, std::string_view field) { return call.runtime.Static(kDeviceClass, field); }

ObjectPtr MakeFile(Runtime& runtime, std::string path) {
    // Fills the same "path" field that the File constructor writes and getAbsolutePath reads, so a
    // file made here behaves like one the game constructs.
    ObjectPtr file = runtime.Make("java.io.File");
    runtime.SetField(file, "path", Value(std::move(path)));
    return file;
}

void InstallSystem(Runtime& rt) {
    rt.Define(ClassDef(kDeviceClass)
                  .Static("externalStorageDirectory", kDefaultExternalStorage)
                  .Static("packageName", kDefaultPackageName)
                  .Static("statusBarTop", int32_t{63})
                  .Static("batteryLevel", int32_t{80})
                  .Static("batteryScale", int32_t{100})
                  .Static("batteryStatus", int32_t{2})
                  .Static("setting.screen_brightness", int32_t{102})
                  .Static("writeSettingsGranted", true));

    rt.Define(ClassDef("android.os.Build").Static("MODEL", "BX Phone").Static("MANUFACTURER", "BX"));
    rt.Define(ClassDef("android.os.Build$VERSION").Static("RELEASE", "12").Static("SDK_INT", int32_t{31}));

    rt.Define(ClassDef("java.io.File")
                  .Constructor([](Call& c) {
                      c.runtime.SetField(c.self, "path", c.StringArg(0));
                      return Value();
                  })
                  .InstanceMethod("getAbsolutePath", [](Call& c) { return c.runtime.Field(c.self, "path"); }));
    rt.Define(ClassDef("android.os.Environment").StaticMethod("getExternalStorageDirectory", [](Call& c) -> Value {
        // A null setting makes the method return null in place of a File. Any other value has to
        // be a string, because it is dereferenced without a type check.
        Value dir = DeviceValue(c, "externalStorageDirectory");
        if (dir.IsNull()) return Value();
        return MakeFile(c.runtime, *dir.AsString());
    }));

    rt.Define(ClassDef("android.graphics.Rect").Constructor([](Call& c) {
        // Starting at zero means that an edge nobody sets reads as int 0, not as null.
        for (const char* f : {"left", "top", "right", "bottom"}) c.runtime.SetField(c.self, f, int32_t{0});
        return Value();
    }));
    rt.Define(ClassDef("android.view.Window").InstanceMethod("getDecorView", [](Call& c) {
        return Member(c, "decorView", "android.view.View");
    }));
    rt.Define(ClassDef("android.view.View").InstanceMethod("getWindowVisibleDisplayFrame", [](Call& c) {
        ObjectPtr rect = c.ObjectArg(0);
        if (!rect) throw JavaException("java.lang.NullPointerException", "rect is null");
        // The result comes back through the caller's rectangle, and only its top is written. With
        // the defaults a new Rect ends as left 0, top 63, right 0, bottom 0.
        c.runtime.SetField(rect, "top", DeviceValue(c, "statusBarTop"));
        return Value();
    }));

    rt.Define(ClassDef("android.content.ContentResolver"));
    rt.Define(ClassDef("android.provider.Settings$System")
                  .StaticMethod("putInt",
                                [](Call& c) {
                                    // Argument 0, the resolver, is not used. putInt(resolver,
                                    // "screen_brightness", 200) stores 200 under
                                    // "setting.screen_brightness", where getInt finds it, so a
                                    // write is visible to the next read.
                                    c.runtime.SetStatic(kDeviceClass, "setting." + c.StringArg(1), c.IntArg(2));
                                    return Value(true);
                                })
                  .StaticMethod("getInt", [](Call& c) {
                      Value v = DeviceValue(c, "setting." + c.StringArg(1));
                      // A setting that was never put, or was set to null, throws with its name as
                      // the message, so the caller has to handle the exception and gets no zero in
                      // its place.
                      if (v.IsNull()) throw JavaException("android.provider.Settings$SettingNotFoundException", c.StringArg(1));
                      return v;
                  }));

    rt.Define(ClassDef("android.content.IntentFilter").Constructor([](Call& c) {
        c.runtime.SetField(c.self, "action", c.Arg(0));
        return Value();
    }));
    rt.Define(ClassDef("android.content.Intent")
                  .Static("ACTION_SEND", "android.intent.action.SEND")
                  .Static("ACTION_VIEW", "android.intent.action.VIEW")
                  .Static("EXTRA_STREAM", "android.intent.extra.STREAM")
                  .Static("EXTRA_SUBJECT", "android.intent.extra.SUBJECT")
                  .Static("EXTRA_TITLE", "android.intent.extra.TITLE")
                  .Static("EXTRA_TEXT", "android.intent.extra.TEXT")
                  .Constructor([](Call& c) {
                      // A null argument leaves the field untouched, so an Intent made without an
                      // action has none until setAction.
                      if (!c.Arg(0).IsNull()) c.runtime.SetField(c.self, "action", c.Arg(0));
                      return Value();
                  })
                  .InstanceMethod("setAction",
                                  [](Call& c) {
                                      c.runtime.SetField(c.self, "action", c.Arg(0));
                                      // Returns the same intent, not a copy, so calls can be
                                      // chained; the other setters and putExtra do likewise.
                                      return Self(c);
                                  })
                  .InstanceMethod("setType",
                                  [](Call& c) {
                                      c.runtime.SetField(c.self, "type", c.Arg(0));
                                      return Self(c);
                                  })
                  .InstanceMethod("setData",
                                  [](Call& c) {
                                      c.runtime.SetField(c.self, "data", c.Arg(0));
                                      return Self(c);
                                  })
                  .InstanceMethod("putExtra",
                                  [](Call& c) {
                                      // The prefix keeps extras apart from the intent's own
                                      // fields: an extra named "type" is stored as "extra.type"
                                      // and does not overwrite what setType wrote.
                                      c.runtime.SetField(c.self, "extra." + c.StringArg(0), c.Arg(1));
                                      return Self(c);
                                  })
                  .InstanceMethod("getIntExtra", [](Call& c) {
                      Value v = c.runtime.Field(c.self, "extra." + c.StringArg(0));
                      // Only an int counts as present. An absent extra, or one holding a string or
                      // a long, gives the caller's default from argument 1.
                      return v.AsInt() ? v : Value(c.IntArg(1));
                  }));
    rt.Define(ClassDef("android.net.Uri")
                  .StaticMethod("parse",
                                [](Call& c) {
                                    if (c.Arg(0).IsNull()) throw JavaException("java.lang.NullPointerException", "uriString");
                                    ObjectPtr uri = c.runtime.Make("android.net.Uri");
                                    c.runtime.SetField(uri, "text", c.Arg(0));
                                    return Value(uri);
                                })
                  .InstanceMethod("toString", [](Call& c) { return c.runtime.Field(c.self, "text"); }));
    rt.Define(ClassDef("androidx.core.content.FileProvider").StaticMethod("getUriForFile", [](Call& c) {
        ObjectPtr file = c.ObjectArg(2);
        if (!file) throw JavaException("java.lang.NullPointerException", "file");
        ObjectPtr uri = c.runtime.Make("android.net.Uri");
        Value path = c.runtime.Field(file, "path");
        c.runtime.SetField(uri, "text", "content://" + c.StringArg(1) + "/" + (path.AsString() ? *path.AsString() : ""));
        return Value(uri);
    }));
    rt.Define(ClassDef("android.widget.Toast")
                  .StaticMethod("makeText",
                                [](Call& c) {
                                    ObjectPtr toast = c.runtime.Make("android.widget.Toast");
                                    // Argument 0 is the context and is skipped. Text and duration
                                    // stay on the toast as fields, since show itself displays
                                    // nothing.
                                    c.runtime.SetField(toast, "text", c.Arg(1));
                                    c.runtime.SetField(toast, "duration", c.Arg(2));
                                    return Value(toast);
                                })
                  .InstanceMethod("show", [](Call&) { return Value(); }));

    rt.Define(ClassDef("android.content.Context"));
    // The application context is the object itself, so a resolver fetched through it is the same
    // one the activity returns. Activity inherits these methods, which is why this class is
    // defined first.
    rt.Define(ClassDef("android.content.ContextWrapper", "android.content.Context")
                  .InstanceMethod("getPackageName", [](Call& c) { return DeviceValue(c, "packageName"); })
                  .InstanceMethod("getApplicationContext", Self)
                  .InstanceMethod("getContentResolver",
                                  [](Call& c) { return Member(c, "contentResolver", "android.content.ContentResolver"); }));
    rt.Define(ClassDef("android.app.Activity", "android.content.ContextWrapper")
                  .InstanceMethod("getWindow", [](Call& c) { return Member(c, "window", "android.view.Window"); })
                  .InstanceMethod("runOnUiThread",
                                  [](Call& c) {
                                      RunnablePtr r = c.Arg(0).AsRunnable();
                                      // Null is refused here, in the caller's own call, and not
                                      // later when the queued work would run.
                                      if (!r) throw JavaException("java.lang.NullPointerException", "runnable");
                                      // The lambda holds a shared pointer, so the runnable stays
                                      // alive until the work has run even if the caller drops its
                                      // own. A runnable with an empty function is skipped, as
                                      // calling it would throw.
                                      c.runtime.RunOnUiThread([r] {
                                          if (r->run) r->run();
                                      });
                                      return Value();
                                  })
                  .InstanceMethod("startActivity",
                                  [](Call& c) {
                                      // Only the null check is done: no activity is launched, and
                                      // the intent is left unchanged.
                                      if (!c.ObjectArg(0)) throw JavaException("java.lang.NullPointerException", "intent");
                                      return Value();
                                  })
                  .InstanceMethod("registerReceiver", [](Call& c) -> Value {
                      // A null receiver asks for the sticky broadcast of the filter's action.
                      ObjectPtr filter = c.ObjectArg(1);
                      Value action = c.runtime.Field(filter, "action");
                      // Any other action gives null, and no receiver is stored, so later
                      // broadcasts do not arrive through this call.
                      if (!action.AsString() || *action.AsString() != "android.intent.action.BATTERY_CHANGED") return Value();
                      ObjectPtr intent = c.runtime.Make("android.content.Intent");
                      c.runtime.SetField(intent, "action", action);
                      // Copies each battery static into the extra that getIntExtra reads. With the
                      // defaults the intent carries level 80, scale 100 and status 2. A null
                      // static is left out, so a game asking for "level" with default -1 gets -1.
                      for (auto [extra, field] : {std::pair{"level", "batteryLevel"}, {"scale", "batteryScale"},
                                                  {"status", "batteryStatus"}}) {
                          Value v = DeviceValue(c, field);
                          if (!v.IsNull()) c.runtime.SetField(intent, std::string("extra.") + extra, v);
                      }
                      return Value(intent);
                  }));
    rt.Define(ClassDef(kActivityClass, "android.app.Activity"));
    // The activity is made once, while this definition is built, so its class is defined just
    // before. Callers of currentActivity share that object, and with it the window and resolver
    // stored on it, until the static is replaced.
    rt.Define(ClassDef(kPlayerClass).Static("currentActivity", rt.Make(kActivityClass)));
}

void InstallApplication(Runtime& rt) {
    rt.Define(ClassDef(kPermissionClass)
                  .StaticMethod("grantPermission", Returns(Value()))  // answered later: AnswerPermission
                  .StaticMethod("checkSystemWritePermission",
                                [](Call& c) { return c.runtime.Static(kDeviceClass, "writeSettingsGranted"); }));
    // The last copied value stays in the static "text", where a test can read it; it is null until
    // the first copy.
    rt.Define(ClassDef(kClipboardClass).Static("text", Value()).StaticMethod("copyToClipboard", [](Call& c) {
        c.runtime.SetStatic(kClipboardClass, "text", c.Arg(0));
        return Value();
    }));
    // The copy and zip answers are fixed at true whatever the arguments, so a failure path needs a
    // replaced method.
    rt.Define(ClassDef(kFileClass)
                  .StaticMethod("CopyFile", Returns(true))
                  .StaticMethod("CopyFileFromStreamingAssets", Returns(true)));
    rt.Define(ClassDef(kZipClass)
                  .StaticMethod("UnzipFile", Returns(true))
                  .StaticMethod("UnzipFileFromStreamingAssets", Returns(true))
                  .StaticMethod("ZipFileOrDirectory", Returns(true)));
    // A pick resets "done"; the test (the user) later sets it positive.
    rt.Define(ClassDef(kDatePickerClass).Static("done", int32_t{0}).StaticMethod("Pick", [](Call& c) {
        c.runtime.SetStatic(kDatePickerClass, "done", int32_t{0});
        return Value();
    }));
    rt.Define(ClassDef(kImagePickerClass).Static("done", int32_t{0}).Static("data", Value()).StaticMethod("Pick", [](Call& c) {
        // Both fields are cleared, so a caller that polls "done" cannot take the previous image
        // for the result of this pick.
        c.runtime.SetStatic(kImagePickerClass, "done", int32_t{0});
        c.runtime.SetStatic(kImagePickerClass, "data", Value());
        return Value();
    }));
}

}  // namespace

void InstallStandardClasses(Runtime& runtime) {
    // The system classes go first because the SDK activities name android.app.Activity as their
    // base class.
    InstallSystem(runtime);
    InstallApplication(runtime);
    InstallSdkActivities(runtime);
    InstallMediaScanner(runtime);
}

void AnswerPermission(Runtime& runtime, int32_t id, bool granted) {
    // Negating in 64 bits keeps the smallest 32-bit id from overflowing. Id 7 is sent as "7" when
    // granted and "-7" when refused. Id 0 gives "0" either way, so requests need a non-zero id to
    // tell the answers apart.
    const int64_t value = granted ? int64_t{id} : -int64_t{id};
    runtime.SendMessage("SingletonManagers", "GrantPermissionCallback", std::to_string(value));
}

std::string JoinAnswer(std::initializer_list<std::string_view> values) {
    std::string out;
    // A flag marks the first value, not a test for empty output, so empty values keep their place:
    // {"", "a"} gives ",a" and {"a", "", "b"} gives "a,,b". An empty list gives an empty text.
    // Commas inside a value are not escaped, so a receiver that splits the text would count them
    // as separators.
    bool first = true;
    for (std::string_view v : values) {
        if (!first) out += ',';
        out += v;
        first = false;
    }
    return out;
}

}  // namespace android
