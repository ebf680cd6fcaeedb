#pragma once
// The shop-list piece of the demo run: at the map state, a recycling scroll list of 1,000
// shop items in the scene's overlay canvas, scrolled headless from the first item to the
// last and back.
// The view prints a "[shop]" line each time the list's first held item enters a new
// hundred and when it turns; the summary counts the cells made and reused.
class ClientHost;

void AttachShopListDemo(ClientHost& host);
