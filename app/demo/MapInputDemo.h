#pragma once
// The demo map answering scripted touches. Once the map state runs, a click surface with
// the map's touch input (MapPointEventListener, on the scene's "Cameras/MapCamera"), the
// furniture map component and one furniture piece (id 2002, from the furniture bundle)
// are put on the map, and the touches of a script file are replayed through the engine's
// input, one action at a time on finger 0. The scripts print the bridge calls they
// receive; the view prints each action as it starts ("[map-input] ...") and the camera
// whenever it comes to rest ("[map-camera] ...").
//
// Script lines: "<frame> <action> <arguments>", the frame counted from the first frame
// the demo map exists, in ascending order; "#" starts a comment. Actions:
//   tap   <point>                     down, and up the next frame
//   press <point> <frames>            down, held, up after that many frames
//   drag  <point> <point> <frames>    down at the first point, moved evenly to the
//                                     second over that many frames, up there
// A point is "<x> <y>" in screen pixels (origin bottom left) or "furniture": the screen
// point of the middle of the demo piece when the action starts. A bad line is logged
// with its number and skipped; an action due while another still runs is logged and
// skipped.
#include <string>
#include <vector>

#include "platform/engine/Math.h"

class ClientHost;

struct MapInputPoint {
    bool furniture = false;  // the demo piece's middle, else pixels
    engine::Vector2 pixels;
};

struct MapInputAction {
    enum class Kind { Tap, Press, Drag };
    int frame = 0;
    Kind kind = Kind::Tap;
    MapInputPoint from, to;  // to: drags only
    int frames = 1;          // how long the finger stays down
    std::string text;        // the line as written, without comment
};

// The actions of a script's text; bad lines are logged ("map input line N: ...") and
// left out.
std::vector<MapInputAction> ParseMapInputScript(const std::string& text);

// Replays the script file (an unreadable file is logged and nothing is attached).
void AttachMapInputDemo(ClientHost& host, const std::string& scriptFile);
