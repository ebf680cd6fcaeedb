#pragma once
// Constants of the game, among them the crash-report service's application ids (settings
// of the build).
#include <string>
#include <string_view>

namespace varnelo::Constants {

class GameConstants {
public:
    static constexpr std::string_view CodeName = "Quinbury";
    static constexpr int DefaultRenderFrame = 30;
    static constexpr int LiteUpdateFrameInterval = 15;
    static constexpr int AutoHideFrameInterval = 15;
    static constexpr std::string_view ResourceUpdateID = "11";
    static constexpr bool IsOnlineGame = true;
    // The frame-rate report endpoint (nothing reads it).
    static constexpr std::string_view MoniterURL = "https://monitor.quinbury.example/api/fps/addFps";
    static constexpr std::string_view LoadingScene = "Loading";
    static constexpr std::string_view MainScene = "MainScene";
    // The main scene's path in the authoring tool, with its scene-file extension.
    static constexpr std::string_view EditorMainScene = "Assets/BXResources/Scenes/MainScene.scene.json";

    // The crash-report service's application id of this build: 10 hexadecimal digits.
    static constexpr std::string_view CrashReporterAppID = "4f2a9c71d0";
    // The second crash-report service's application ids (nothing reads them).
    static constexpr std::string_view SecondCrashReporterAndroidAppID = "7b3e01c9";
    static constexpr std::string_view SecondCrashReporterOtherAppID = "a05d62f4";

    static std::string GetCrashReporterAppID() { return std::string(CrashReporterAppID); }
    // The second service's Android application id; nothing calls it.
    static std::string GetSecondCrashReporterAppID() { return std::string(SecondCrashReporterAndroidAppID); }
};

}  // namespace varnelo::Constants
