#!/usr/bin/env bash
# Installs what is missing, builds, and starts the card composer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -G Ninja -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
cmake --build build --target card-composer
exec ./build/card-composer
