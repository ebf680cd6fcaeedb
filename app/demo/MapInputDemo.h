#pragma once
// The demo map answering touches: in the map state the shop map (DemoShopMap) gets the
// map's touch input on a click surface behind everything (MapPointEventListener, on
// "Cameras/MapCamera", which gets a 2-D physics ray caster), the furniture map component
// on its "Furniture" object, and one furniture piece from the furniture bundle (id 2002,
// the counter) on cell (0, 5), whose middle is the screen point 317,934 while the camera
// has not moved. The scripted input (demo/input/run.txt) drags the map, clicks the piece
// and long-presses it; the demo scripts print the bridge calls they receive ("[demo]
// map: ..."), and the view prints the piece once placed and the camera each time it comes
// to rest ("[map] ...").
class ClientHost;

void AttachMapInputDemo(ClientHost& host);
