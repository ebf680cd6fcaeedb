#!/usr/bin/env bash
# Runs the demo: builds the built-in and the newer bundle sets, starts the local update
# server and CDN (serving the newer set) and the local game server on 127.0.0.1, boots the client on the demo
# content against it, and stops the servers. The data folder is kept between runs, so a
# second run finds nothing to download. An update error is retried twice by itself (at a
# terminal, r retries at once and q quits).
#   scripts/run-demo.sh [build-dir] [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
SECONDS_TO_RUN=${2:-6}
RUN="$BUILD/demo-run"

rm -rf "$RUN/content" "$RUN/cdn"
mkdir -p "$RUN/content" "$RUN/data"
cp -r demo/Configuration.json demo/Scenes "$RUN/content/"
"$BUILD/tools/bundle-builder/bundle-builder" demo/bundles/v1 "$RUN/content/StreamingAssets/Bundles" >/dev/null
"$BUILD/tools/bundle-builder/bundle-builder" demo/bundles/v2 "$RUN/cdn" >/dev/null

PIDS=()
cleanup() { for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; }
trap cleanup EXIT

# A server prints its "key=value" lines on start; wait for the one we need.
read_line() {  # file key
    for _ in $(seq 1 100); do
        if v=$(grep -m1 "^$2=" "$1" 2>/dev/null); then echo "${v#*=}"; return 0; fi
        sleep 0.05
    done
    echo "run-demo: no $2 from $1" >&2
    return 1
}

"$BUILD/tools/dev-server/dev-server" --quiet "$RUN/cdn" >"$RUN/dev-server.out" 2>&1 &
PIDS+=($!)
UPDATE_URL=$(read_line "$RUN/dev-server.out" update_url)
echo "run-demo: update server and CDN at $UPDATE_URL"

# The local game server (an echo over the game stream, by KCP or TCP); the scripts find
# it through the configuration's ServerUrl.
"$BUILD/tools/game-server/game-server" >"$RUN/game-server.out" 2>&1 &
PIDS+=($!)
GAME_SERVER=$(read_line "$RUN/game-server.out" game_server)
echo "run-demo: game server at $GAME_SERVER"
sed -i "s|\"ServerUrl\": *\"[^\"]*\"|\"ServerUrl\": \"$GAME_SERVER\"|" "$RUN/content/Configuration.json"

"$BUILD/app/bxclient" --content "$RUN/content" --data "$RUN/data" --update-url "$UPDATE_URL" \
    --seconds "$SECONDS_TO_RUN" --log-level warning --retry 2 --retry-after 1 --input demo/input/run.txt
