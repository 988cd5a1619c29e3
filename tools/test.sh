#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the unit and GUI tests on Qt's offscreen
# platform, and the end-to-end tests against the real program on an Xvfb server. Then the same
# tests once more under AddressSanitizer and UBSan, and a short run of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -G Ninja -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
cmake --build build
ctest --test-dir build --output-on-failure --no-tests=error -j "$(nproc)"
bash tools/test-sanitized.sh
bash tools/fuzz.sh 15
