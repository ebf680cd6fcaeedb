#!/usr/bin/env bash
# Rebuilds the bundle seeds from fuzz/seeds/bundle with the bundle builder:
#   fuzz/corpus/content_manifest/  the manifest and the whole bundle files
#   fuzz/corpus/content_bundle/    each bundle's body past its 20-byte header
# usage: fuzz/make-bundle-seeds.sh <path of the bundle-builder executable>
set -euo pipefail
builder=${1:?usage: make-bundle-seeds.sh <bundle-builder>}
here=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$builder" "$here/seeds/bundle" "$out" --version 1.0.3 >/dev/null
mkdir -p "$here/corpus/content_manifest" "$here/corpus/content_bundle"
cp "$out/BundleManifest.dat" "$here/corpus/content_manifest/BundleManifest.dat"
for b in "$out"/*.bundle; do
  name=$(basename "$b")
  cp "$b" "$here/corpus/content_manifest/$name"
  tail -c +21 "$b" > "$here/corpus/content_bundle/${name%.bundle}.body"
done
