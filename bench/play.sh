#!/usr/bin/env bash
# make bench-play: the live page's picture rate in headless Chromium
# (bench/play-browser.mjs), into build/linux32/bench-play.json.
set -euo pipefail
node bench/play-browser.mjs build/linux32/bin/halvenor-sim build/linux32/bench-play.json
