#pragma once
// Grades the device once into a quality tier from the engine's device report: the
// model name (known emulators are High), the memory size (below 1500 MB is Low) and
// the graphics device name, cut into tokens and read by GPU family.
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/device/DeviceQuality.h"

namespace BX::Performance {

class DeviceDetector {
public:
    // The characters the graphics device name is cut on, in this order.
    static constexpr std::array<char, 7> Separators = {' ', '\t', '\r', '\n', '+', '-', ':'};

    static DeviceQuality EvaluateDeviceQuality();
    static DeviceQuality EvaluateAndroid();
    static bool IsSimulator();

    static DeviceQuality EvaluateAdrenoGPU(std::span<const std::string> tokens);
    static DeviceQuality EvaluatePowerVRGPU(std::span<const std::string> tokens);
    static DeviceQuality EvaluateMaliGPU(std::span<const std::string> tokens);
    static DeviceQuality EvaluateTegraGPU(std::span<const std::string> tokens);

    // The tier from the three facts, as EvaluateAndroid reads them from the engine.
    static DeviceQuality Evaluate(std::string_view deviceModel, int systemMemoryMB, std::string_view graphicsDeviceName);
    // The graphics device name lower-cased and split on Separators, empty entries removed.
    static std::vector<std::string> Tokenize(std::string_view graphicsDeviceName);

    // The cached tier: evaluates once, when cache is still UnKnown, and keeps the result
    // there (the performance manager's DeviceRealQuality).
    static DeviceQuality EvaluateOnce(DeviceQuality& cache);
};

}  // namespace BX::Performance
