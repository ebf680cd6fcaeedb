#pragma once
// The demo map answering touches: in the map state the shop map (DemoShopMap) gets the
// map's touch input on a click surface behind everything (MapPointEventListener, on
// "Cameras/MapCamera", which gets a 2-D physics ray caster), the furniture map component
// on its "Furniture" object, and one furniture piece from the furniture bundle (id 2002,
// the counter) on cell (0, 5). The scripted input (demo/input/run.txt) drags the map up
// (which moves the piece's middle from 317,934 to 317,1137 on the screen), then clicks
// and long-presses the piece; the demo scripts print the bridge calls they receive
// ("[demo] map: ..."), and the view prints the piece once placed and, each time the
// camera comes to rest, the camera and the piece's middle on the screen ("[map] ...").
class ClientHost;

void AttachMapInputDemo(ClientHost& host);
