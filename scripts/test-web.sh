#!/usr/bin/env bash
# The page's tests: builds the page (scripts/build-web.sh), compares the WebAssembly model with
# the native command line, then drives the page in headless Chromium. Run by ctest (label web).
# Usage: scripts/test-web.sh KESTRAVA_CLI [SCREENSHOT_PNG]
set -euo pipefail
cd "$(dirname "$0")/.."
cli=$1
screenshot=${2:-$PWD/build-web/page.png}
scripts/build-web.sh
node web/test/compare.mjs "$PWD/build-web/wasm/kestrava-model.js" "$cli"
KESTRAVA_MODEL_JS="$PWD/build-web/wasm/kestrava-model.js" \
  node web/test/browser.mjs "$PWD/build-web/kestrava.html" "$cli" "$screenshot"
