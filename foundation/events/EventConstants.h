#pragma once
// The game's event ids. 12 to 15 travel on the EventManager bus during start-up; 1000
// and 1001 are state-machine input events (with a BoolValueArgs), never sent on the bus.
namespace varnelo::Constants {

struct EventConstants {
    static constexpr int LoadSceneBegin = 0;
    static constexpr int LoadProgressChanged = 1;
    static constexpr int LoadSceneEnd = 2;
    static constexpr int BeginUpdateGame = 10;
    static constexpr int UpdateGameProgressChanged = 11;
    static constexpr int FinishUpdateGame = 12;           // no argument record
    static constexpr int SetUpGameStateChanged = 13;      // GameLoadStateArgs
    static constexpr int SetUpGameProgressChanged = 14;   // GameLoadProgressArgs
    static constexpr int SetUpGameCompleted = 15;         // no argument record
    static constexpr int LoadMainScene = 16;
    static constexpr int LoadBattleScene = 17;
    static constexpr int OnEnginePause = 1000;            // BoolValueArgs: true when paused
    static constexpr int OnEngineFocus = 1001;            // BoolValueArgs: true when focused
    static constexpr int OnEngineQuit = 1002;
};

}  // namespace varnelo::Constants
