#!/usr/bin/env bash
# Installs what the tests need, checks the C++ formatting, builds everything and runs the
# whole suite: the unit and host tests, the concurrency stress test under ThreadSanitizer,
# and the unit and host tests under AddressSanitizer + UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-dependencies.sh tests
scripts/check-format.sh
jobs=$(nproc)

# Thread safety: the DSP and processor suites, with their concurrency stress tests, in a
# ThreadSanitizer build of their own.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARQUEL_SANITIZE=thread \
      -DTARQUEL_BUILD_BENCH=OFF
cmake --build build-tsan --target TarquelDspTests TarquelProcessorTests TarquelStressTests -j "$jobs"
(cd build-tsan && TSAN_OPTIONS="halt_on_error=1 exitcode=66" ctest -L "dsp|processor|stress" --output-on-failure -j "$jobs")

# Editor and hosted-editor tests need a display, and the ones that play real pointer and key
# events need a window manager on it, as on every desktop: a virtual display serves when there is
# none, and openbox manages it (scripts/with-window-manager.sh, which also keeps a desktop's own
# window manager). Without one there the real-key tests fail rather than pass where no user is.
run=("$PWD/scripts/with-window-manager.sh")
if [ -z "${DISPLAY:-}" ]; then
    run=(xvfb-run -a -s "-screen 0 1024x768x24" "${run[@]}")
fi

# Memory errors and undefined behaviour: the unit and host suites (with the plug-in bundle
# they load) in an AddressSanitizer + UBSan build; only the test targets, to keep CI short.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARQUEL_SANITIZE=address \
      -DTARQUEL_BUILD_BENCH=OFF
cmake --build build-asan -j "$jobs" --target TarquelDspTests TarquelProcessorTests TarquelStressTests \
      TarquelEditorTests TarquelHostTests
# intercept_tls_get_addr=0: the sanitizer runtime of GCC 13 and earlier takes a dynamic
# thread-local block that starts 16 bytes past a page boundary for an old glibc's header and later
# has LeakSanitizer scan a garbage range, crashing its tracer at exit ("Tracer caught signal";
# google/sanitizers#1322). The plug-in and the framework's VST3 wrapper both have such blocks, and
# the host tests load and unload the bundle. Without the interception the leak check still runs
# on every test.
(cd build-asan && ASAN_OPTIONS="detect_leaks=1:intercept_tls_get_addr=0" UBSAN_OPTIONS="print_stacktrace=1" \
     "${run[@]}" ctest --output-on-failure -j "$jobs" -E "^ArtworkGenerator\\.")

# Tests and benchmarks on, whatever ./install.sh left in the folder's cache.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARQUEL_BUILD_TESTS=ON -DTARQUEL_BUILD_BENCH=ON
cmake --build build -j "$jobs"

cd build
"${run[@]}" ctest --output-on-failure -j "$jobs"
