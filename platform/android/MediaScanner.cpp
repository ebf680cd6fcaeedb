/*
 * Defines a scripted scanner class whose state is one static list of paths, which each accepted
 * scan reads, extends and stores back through the runtime.
 */
#include "platform/android/MediaScanner.h"

#include "platform/android/ClassDef.h"
#include "platform/android/Runtime.h"

namespace android {

void InstallMediaScanner(Runtime& rt) {
    rt.Define(ClassDef(kMediaScannerClass)
                  .Static("scannedPaths", Strings{})
                  .Constructor([](Call& c) {
                      c.runtime.SetField(c.self, "context", c.ObjectArg(0));
                      c.runtime.SetField(c.self, "client", c.Arg(1));
                      return Value();
                  })
                  .StaticMethod("scanFile", [](Call& c) {
                      // Checked before the paths, so a call with both wrong reports the null
                      // context.
                      if (!c.ObjectArg(0)) throw JavaException("java.lang.NullPointerException", "context is null");
                      const Strings* paths = c.Arg(1).AsStrings();
                      if (!paths) throw JavaException("java.lang.IllegalArgumentException", "paths is not a String[]");
                      // Static and SetStatic take the runtime's lock themselves, which works
                      // because Invoke runs this body unlocked. Duplicates stay: with [a] kept, a
                      // scan of [b, a] stores [a, b, a].
                      Value kept = c.runtime.Static(kMediaScannerClass, "scannedPaths");
                      Strings all = kept.AsStrings() ? *kept.AsStrings() : Strings{};
                      all.insert(all.end(), paths->begin(), paths->end());
                      c.runtime.SetStatic(kMediaScannerClass, "scannedPaths", std::move(all));
                      return Value();
                  }));
}

}  // namespace android
