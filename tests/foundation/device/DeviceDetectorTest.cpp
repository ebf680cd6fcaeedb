/*
 * Checks how a device is sorted into quality tiers from its model name, memory size and graphics
 * device name. Each tier test first writes a made-up device into the engine's shared device info
 * and then asks the detector for a result. Low memory forces the lowest tier, a known emulator
 * model gives the highest, and otherwise the graphics name is cut into tokens and judged by family
 * and number.
 */
#include <gtest/gtest.h>

#include "foundation/device/DeviceDetector.h"
#include "platform/engine/DeviceInfo.h"

using BX::DeviceQuality;
using BX::Performance::DeviceDetector;

namespace {

// Starts from the current info and replaces three fields, so the rest keep their values. The
// result is shared state that outlasts the test, which is why each test that evaluates a device
// sets its own first.
void SetDevice(std::string model, int memoryMB, std::string gpu) {
    engine::DeviceInfo info = engine::DeviceInfo::Get();
    info.deviceModel = std::move(model);
    info.systemMemorySize = memoryMB;
    info.graphicsDeviceName = std::move(gpu);
    engine::DeviceInfo::Set(info);
}

struct GpuCase {
    const char* name;
    DeviceQuality tier;
};

}  // namespace

TEST(DeviceDetector, GraphicsDeviceTable) {
    // Neighbouring rows mark where a tier changes: SGX 544 is Low, but 544MP and 544 MP2 are
    // Middle. A larger number does not mean a better tier, as Adreno 330 is Middle and 430 Low.
    // The family name may follow another word, as in the XYZ row, but may not be absent: "sgx 554"
    // alone is Low.
    const GpuCase cases[] = {
        {"Adreno (TM) 320", DeviceQuality::Low},       {"Adreno (TM) 330", DeviceQuality::Middle},
        {"Adreno (TM) 430", DeviceQuality::Low},       {"Adreno (TM) 505", DeviceQuality::Middle},
        {"Adreno (TM) 640", DeviceQuality::High},      {"PowerVR SGX 540", DeviceQuality::Low},
        {"PowerVR SGX 544", DeviceQuality::Low},       {"PowerVR SGX 544MP", DeviceQuality::Middle},
        {"PowerVR SGX 544 MP2", DeviceQuality::Middle}, {"PowerVR SGX 554", DeviceQuality::Middle},
        {"PowerVR Rogue GE8320", DeviceQuality::High}, {"PowerVR G6200", DeviceQuality::Middle},
        {"PowerVR GX6250", DeviceQuality::Middle},     {"PowerVR G6430", DeviceQuality::High},
        {"PowerVR GE8100", DeviceQuality::High},       {"Mali-400 MP", DeviceQuality::Low},
        {"Mali-450 MP", DeviceQuality::Middle},        {"Mali-T604", DeviceQuality::Low},
        {"Mali-T624", DeviceQuality::Middle},          {"Mali-T628 MP6", DeviceQuality::High},
        {"Mali-T720", DeviceQuality::High},            {"Mali-G76 MP10", DeviceQuality::High},
        {"XYZ Mali-450", DeviceQuality::Middle},       {"NVIDIA Tegra 4", DeviceQuality::High},
        {"NVIDIA Tegra 3", DeviceQuality::Middle},     {"NVIDIA Tegra 2", DeviceQuality::Low},
        {"NVIDIA Tegra", DeviceQuality::Middle},       {"NVIDIA Tegra K1", DeviceQuality::High},
        {"Vivante GC1000", DeviceQuality::Low},        {"Intel HD Graphics", DeviceQuality::Low},
        // Shapes around the table: no tokens, separators only, a number beyond 32 bits.
        {"", DeviceQuality::Low},                      {" \t-+:", DeviceQuality::Low},
        {"Adreno 99999999999", DeviceQuality::Low},    {"Adreno:TM+512", DeviceQuality::High},
        {"PowerVR SGX MP3", DeviceQuality::Low},       {"sgx 554", DeviceQuality::Low},
    };
    for (const auto& c : cases) {
        // With 4096 MB and a model that is no emulator, the tier depends on the graphics name
        // alone.
        SetDevice("Pixel 7", 4096, c.name);
        EXPECT_EQ(DeviceDetector::EvaluateDeviceQuality(), c.tier) << c.name;
    }
}

TEST(DeviceDetector, KnownEmulatorsAreHighWhateverTheHardware) {
    for (const char* model : {"MuMu", "NetEase mumu X", "iTools AVM", "B85M-D3H", "Virtual Box", "Android SDK emulator",
                              "Tencent TGB", "TianTian"}) {
        // 1024 MB is below the limit tested further down and the graphics name fits no family, so
        // the High result rests on the model name.
        SetDevice(model, 1024, "Unknown GPU");
        EXPECT_TRUE(DeviceDetector::IsSimulator()) << model;
        EXPECT_EQ(DeviceDetector::EvaluateAndroid(), DeviceQuality::High) << model;
    }
    SetDevice("Pixel 7", 1024, "Unknown GPU");
    EXPECT_FALSE(DeviceDetector::IsSimulator());
}

TEST(DeviceDetector, MemoryBelow1500MBIsLow) {
    // The same strong graphics device is used on both sides of the limit, so memory alone decides:
    // 1499 is too little, 1500 is enough.
    SetDevice("Pixel 7", 1499, "Adreno (TM) 640");
    EXPECT_EQ(DeviceDetector::EvaluateDeviceQuality(), DeviceQuality::Low);
    SetDevice("Pixel 7", 1500, "Adreno (TM) 640");
    EXPECT_EQ(DeviceDetector::EvaluateDeviceQuality(), DeviceQuality::High);
}

TEST(DeviceDetector, TokensAreLowerCasedAndCutOnTheSeparators) {
    EXPECT_EQ(DeviceDetector::Tokenize("Adreno (TM) 640"), (std::vector<std::string>{"adreno", "(tm)", "640"}));
    // Spaces, line ends, hyphens, colons and plus signs cut; dots, slashes and brackets do not, so
    // b.c/d stays whole. Separators in a row or at either end give no empty tokens.
    EXPECT_EQ(DeviceDetector::Tokenize(" Mali-T628\r\nMP6:a+b.c/d "),
              (std::vector<std::string>{"mali", "t628", "mp6", "a", "b.c/d"}));
}

TEST(DeviceDetector, TheTierIsEvaluatedOnce) {
    // UnKnown marks a tier that has not been evaluated yet; the caller owns this variable and
    // EvaluateOnce fills it.
    DeviceQuality cache = DeviceQuality::UnKnown;
    SetDevice("Pixel 7", 4096, "Adreno (TM) 640");
    EXPECT_EQ(DeviceDetector::EvaluateOnce(cache), DeviceQuality::High);
    SetDevice("Pixel 7", 1024, "Adreno (TM) 640");
    // An evaluation now would give Low for 1024 MB, so High shows that the stored tier was
    // returned.
    EXPECT_EQ(DeviceDetector::EvaluateOnce(cache), DeviceQuality::High);
    EXPECT_EQ(static_cast<int>(DeviceQuality::UnKnown), 2147483647);
}
