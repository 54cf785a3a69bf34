#!/usr/bin/env bash
# Builds the page, build-web/kestrava.html: the model compiled by emscripten into one JavaScript
# file with the WebAssembly embedded, the TypeScript type-checked and bundled with it by esbuild.
# Incremental: a second call with nothing changed takes a second or two.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

# npm packages pinned by web/package-lock.json; installed again only when the lockfile changed.
if [ ! -f web/node_modules/.package-lock.json ] || [ web/package-lock.json -nt web/node_modules/.package-lock.json ]; then
  (cd web && npm ci --no-audit --no-fund --loglevel=error)
fi

# emscripten's JavaScript tools need Debian's node modules (acorn), which a node from elsewhere
# does not look for.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
if [ ! -f build-web/wasm/build.ninja ]; then
  emcmake cmake -S web -B build-web/wasm -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
nice cmake --build build-web/wasm

(cd web && npx tsc --noEmit -p .)
node web/build.mjs "$root/build-web/wasm/kestrava-model.js" "$root/build-web/kestrava.html"
