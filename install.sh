#!/usr/bin/env bash
# Installs what the plug-in needs, builds the plug-in and installs it where VST3 hosts look (~/.vst3).
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-dependencies.sh plugin
# Without the tests and benchmarks, whose GoogleTest and Google Benchmark only ./test.sh installs.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARQUEL_BUILD_TESTS=OFF -DTARQUEL_BUILD_BENCH=OFF
cmake --build build --target TarquelVR5812_VST3

mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/TarquelVR5812.vst3"
cp -R build/TarquelVR5812_artefacts/Release/VST3/TarquelVR5812.vst3 "$HOME/.vst3/"
echo "Installed $HOME/.vst3/TarquelVR5812.vst3"
