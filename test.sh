#!/usr/bin/env bash
# Installs what the tests need, checks the C++ formatting, builds everything and runs the
# whole suite: the unit and host tests, the concurrency stress test under ThreadSanitizer,
# and the unit and host tests under AddressSanitizer + UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-dependencies.sh
scripts/check-format.sh
jobs=$(nproc)

# Thread safety: the DSP and processor suites, with their concurrency stress tests, in a
# ThreadSanitizer build of their own.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARQUEL_SANITIZE=thread \
      -DTARQUEL_BUILD_BENCH=OFF
cmake --build build-tsan --target TarquelDspTests TarquelProcessorTests TarquelStressTests -j "$jobs"
(cd build-tsan && TSAN_OPTIONS="halt_on_error=1 exitcode=66" ctest -L "dsp|processor|stress" --output-on-failure -j "$jobs")

# Editor and hosted-editor tests need a display; a virtual one serves when there is none.
run=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    run=(xvfb-run -a -s "-screen 0 1024x768x24")
fi

# Memory errors and undefined behaviour: the unit and host suites (with the plug-in bundle
# they load) in an AddressSanitizer + UBSan build; only the test targets, to keep CI short.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARQUEL_SANITIZE=address \
      -DTARQUEL_BUILD_BENCH=OFF
cmake --build build-asan -j "$jobs" --target TarquelDspTests TarquelProcessorTests TarquelStressTests \
      TarquelEditorTests TarquelHostTests
asan_ctest() {
    (cd build-asan && ASAN_OPTIONS="detect_leaks=$leaks" UBSAN_OPTIONS="print_stacktrace=1" \
         "${run[@]}" ctest --output-on-failure "$@")
}
# LeakSanitizer's stop-the-world tracer can crash as a test process exits ("Tracer caught
# signal"): a fault of the sanitizer's runtime while it reads the thread-local storage of a
# plug-in that the process loaded and unloaded, not a leak report (the host test that loads the
# bundle sixteen times meets it). Only when every failed test failed that way, with no sanitizer
# report, are those tests run once more, with the memory and undefined-behaviour checks but
# without the leak check that could not run; any other failure stands.
asan_log=build-asan/ctest-output.log
leaks=1
if ! asan_ctest -j "$jobs" -E "^ArtworkGenerator\\." 2>&1 | tee "$asan_log"; then
    failed=$(sed -n 's/^[0-9]*% tests passed, \([0-9]*\) tests failed out of.*$/\1/p' "$asan_log" | tail -n 1)
    crashes=$(grep -c "^Tracer caught signal" "$asan_log" || true)
    if [ "${failed:-0}" -gt 0 ] && [ "$crashes" -eq "$failed" ] &&
       ! grep -q -E "ERROR: (AddressSanitizer|LeakSanitizer: detected)|runtime error:" "$asan_log"; then
        echo "LeakSanitizer's tracer crashed in $failed test(s); running them once more without it."
        leaks=0
        asan_ctest --rerun-failed
    else
        exit 1
    fi
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$jobs"

cd build
"${run[@]}" ctest --output-on-failure -j "$jobs"
