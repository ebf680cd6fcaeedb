#pragma once
// The picture of `make run`: 1.5 s into the map state, the screen as the cameras
// drew it (the shop's tiles, furniture, the walking girl and the interface) is captured
// the way the scripts' screenshots are and written as "map-state.png" into the run
// folder (the folder that holds the data folder), and its path is printed:
//   [screenshot] build/demo-run/map-state.png (1080 x 1920)
// and noted in the summary.
class ClientHost;

void AttachMapScreenshotDemo(ClientHost& host);
