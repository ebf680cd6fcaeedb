#pragma once
// The demo's tutorial in a run: once the map state is reached, the tutorial's objects
// (the tutorial panel with its mask and hint cell, the welcome popup, the pointing hand)
// go on top of the scene's "UICanvas", the game's helper is built and the tutorial starts
// for a new player (the demo forgets its player's progress at every run). The scripted
// input (demo/input/run.txt) presses the popup's OK button, then the shop button inside
// the hint's hole. Every action prints a "[ftue]" line as it runs; the summary counts the
// actions.
class ClientHost;

void AttachFtueDemo(ClientHost& host);
