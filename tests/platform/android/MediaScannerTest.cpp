// The media scanner of the simulated Android side: the paths it was asked to scan, and
// the failures a device gives for a missing context or paths of the wrong type.
#include <gtest/gtest.h>

#include "platform/android/JavaClass.h"
#include "platform/android/MediaScanner.h"
#include "platform/android/Runtime.h"
#include "platform/android/StandardClasses.h"

using namespace android;

namespace {

// Reads the list from the scanner class's static field. A value that isn't a string array gives an
// empty list, so a missing list and an empty one look alike to the caller.
Strings Scanned() {
    const Value v = Runtime::Get().Static(kMediaScannerClass, "scannedPaths");
    return v.AsStrings() ? *v.AsStrings() : Strings{};
}

// Gives the Java class name of the exception that scanFile raised, or "" when the call returned
// normally, so comparing with a class name also fails if nothing was thrown.
std::string Thrown(const std::vector<Value>& args) {
    try {
        JavaClass(kMediaScannerClass).CallStatic("scanFile", args);
    } catch (const JavaException& e) {
        return e.JavaClass();
    }
    return "";
}

}  // namespace

TEST(MediaScanner, KeepsThePathsInOrderAndRecordsTheCall) {
    const ObjectPtr activity = AsObject(JavaClass(kPlayerClass).GetStatic("currentActivity"));
    JavaObject connection = JavaObject::New(kMediaScannerClass, {activity, nullptr});
    EXPECT_EQ(Runtime::Get().Field(connection.Raw(), "context").AsObject(), activity);
    JavaClass scanner(kMediaScannerClass);
    scanner.CallStatic("scanFile", {activity, Strings{"/sd/DCIM/a.png"}, nullptr, nullptr});
    scanner.CallStatic("scanFile", {activity, Strings{"/sd/DCIM/b.png", "/sd/DCIM/c.png"}, nullptr, nullptr});
    // The second call adds to what the first one left: one path and then two give three, in call
    // order.
    EXPECT_EQ(Scanned(), (Strings{"/sd/DCIM/a.png", "/sd/DCIM/b.png", "/sd/DCIM/c.png"}));
    const auto calls = Runtime::Get().CallsOf("scanFile");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].args[1].Describe(), "String[1]{\"/sd/DCIM/a.png\"}");
    EXPECT_EQ(calls[0].args[1].TypeName(), "java.lang.String[]");
}

TEST(MediaScanner, ANullContextOrPathsOfAnotherTypeThrow) {
    // Without this reset the paths scanned by the test above would still be listed, and the last
    // check for an empty list would fail.
    Runtime::Get().SetStatic(kMediaScannerClass, "scannedPaths", Strings{});  // the runtime outlives a test
    const ObjectPtr activity = AsObject(JavaClass(kPlayerClass).GetStatic("currentActivity"));
    EXPECT_EQ(Thrown({nullptr, Strings{"/a.png"}, nullptr, nullptr}), "java.lang.NullPointerException");
    // The context is valid here, so the bare string in place of a string array is the one cause of
    // the throw.
    EXPECT_EQ(Thrown({activity, "/a.png", nullptr, nullptr}), "java.lang.IllegalArgumentException");
    EXPECT_TRUE(Scanned().empty());
}
