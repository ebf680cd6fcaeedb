#pragma once
// The demo's tutorial in a run: once the map state is reached, the tutorial scene (the
// shop button, the tutorial panel with its mask and hint cell, the welcome popup, the
// pointing hand) and the game's helper are built, the tutorial starts for a new player
// (the demo forgets its player's progress at every run), and the taps of the bundle's
// "Ftue/Demo/intro_taps.csv" (seconds after the start, screen x, y) are fed to the event
// system. Every action prints a "[ftue]" line as it runs; the summary counts the actions.
class ClientHost;

void AttachFtueDemo(ClientHost& host);
