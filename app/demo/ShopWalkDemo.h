#pragma once
// The character walk of `make run`: once the map state is reached, "ShopGirl" walks the
// path the tile path finder finds from the shop's door ("Walk/From") to the cell between
// the shelf and the table ("Walk/To"), one line per cell she sets out for and one where
// she stops, with the animation she plays (it changes with the direction):
//   [walk] (-1, 2) -> (0, 2) Right "Run E"
//   [walk] stops at (3, 4) facing UpRight "Static NE"
// and the summary counts the cells walked.
class ClientHost;

void AttachShopWalkDemo(ClientHost& host);
