#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs the whole suite: the unit and
# host tests, and the concurrency stress test under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-dependencies.sh
jobs=$(nproc)

# Thread-safety: only the stress test, in a sanitizer build of its own.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARQUEL_SANITIZE=thread \
      -DTARQUEL_BUILD_BENCH=OFF
cmake --build build-tsan --target TarquelStressTests -j "$jobs"
(cd build-tsan && TSAN_OPTIONS="halt_on_error=1 exitcode=66" ctest -L stress --output-on-failure)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$jobs"

# Editor and hosted-editor tests need a display; a virtual one serves when there is none.
run=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    run=(xvfb-run -a -s "-screen 0 1024x768x24")
fi
cd build
"${run[@]}" ctest --output-on-failure -j "$jobs"
