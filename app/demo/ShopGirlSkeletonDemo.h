#pragma once
// The shop girl's skeleton in `make run`: once the map state is reached, one line each
// time the animation her skeleton plays, its skin or its mirror changes (the walk turns
// it with her direction), e.g.
//   [skeleton] walk_b on ALL/girl_b_body, mirrored
// and the summary counts the animations shown.
class ClientHost;

void AttachShopGirlSkeletonDemo(ClientHost& host);
