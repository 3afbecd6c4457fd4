#!/usr/bin/env bash
# Installs the dependencies, builds the plug-in and installs it where VST3 hosts look (~/.vst3).
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-dependencies.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --target TarquelVR5812_VST3

mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/TarquelVR5812.vst3"
cp -R build/TarquelVR5812_artefacts/Release/VST3/TarquelVR5812.vst3 "$HOME/.vst3/"
echo "Installed $HOME/.vst3/TarquelVR5812.vst3"
