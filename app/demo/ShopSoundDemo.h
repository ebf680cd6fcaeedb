#pragma once
// Music and a click of `make run`: the map state starts the shop's music through the
// audio manager, and the shop button in the middle of the screen ("UICanvas/ShopButton",
// which the demo's scripted tap presses) plays the click sound. A line per sound started:
//   [sound] shop_theme (loops)
//   [sound] click
// and the summary counts the sounds started.
class ClientHost;

void AttachShopSoundDemo(ClientHost& host);
