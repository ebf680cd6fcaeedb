#pragma once
// The media scanner of the Android side ("android.media.MediaScannerConnection"): a
// connection made with (context, client) and the class's static
// "scanFile"(context, paths as a String[], MIME types, listener), which asks the gallery
// to list the files. The simulated one keeps every path it was asked to scan, in order,
// in its static field "scannedPaths" (a String[]); a null context throws
// java.lang.NullPointerException and paths that are not a String[] throw
// java.lang.IllegalArgumentException, as the device would.
namespace android {

class Runtime;

inline constexpr const char* kMediaScannerClass = "android.media.MediaScannerConnection";

void InstallMediaScanner(Runtime& runtime);

}  // namespace android
