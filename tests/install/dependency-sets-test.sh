#!/usr/bin/env bash
# Which packages ./install.sh and ./test.sh ask for, with apt-get, dpkg-query, sudo, id and cmake
# replaced by stand-ins that record what they are asked and install or build nothing. The scripts
# run from a copy of the repository's scripts in a temporary folder, with a temporary HOME.
#
# Usage: dependency-sets-test.sh <repository folder>
set -euo pipefail

source=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/tarquel-dependencies.XXXXXX")
trap 'rm -rf "$work"' EXIT

repo="$work/repo"
bin="$work/bin"
log="$work/log"
mkdir -p "$repo/scripts" "$bin" "$log"
cp "$source/install.sh" "$source/test.sh" "$repo/"
cp "$source/scripts/install-dependencies.sh" "$repo/scripts/"
# test.sh's step after the installation: the run ends there.
printf '#!/bin/sh\nexit 42\n' >"$repo/scripts/check-format.sh"
chmod +x "$repo/scripts/check-format.sh"

# dpkg-query answers for the packages listed in $log/installed, one "name status" line each, and
# exits non-zero when it does not know every package asked for, as dpkg-query -W does.
cat >"$bin/dpkg-query" <<'STAND_IN'
#!/bin/sh
status=0
for asked; do
    case "$asked" in -*) continue ;; esac
    known=1
    if [ -f "$TARQUEL_STAND_IN_LOG/installed" ]; then
        while read -r package; do
            [ "$package" = "$asked" ] && known=0 && echo "$asked install ok installed"
        done <"$TARQUEL_STAND_IN_LOG/installed"
    fi
    [ "$known" = 0 ] || status=1
done
exit "$status"
STAND_IN
# apt-get: one line per call, its arguments; the frontend of each call in a second log.
cat >"$bin/apt-get" <<'STAND_IN'
#!/bin/sh
echo "$*" >>"$TARQUEL_STAND_IN_LOG/apt-get"
echo "${DEBIAN_FRONTEND:-}" >>"$TARQUEL_STAND_IN_LOG/frontend"
STAND_IN
# A user who is not root, whose sudo runs the command with a fresh environment, as sudo does.
printf '#!/bin/sh\necho 1000\n' >"$bin/id"
printf '#!/bin/sh\nexec env -i PATH="$PATH" TARQUEL_STAND_IN_LOG="$TARQUEL_STAND_IN_LOG" "$@"\n' >"$bin/sudo"
# cmake: one line per call; a build leaves an empty bundle where the real one would be.
cat >"$bin/cmake" <<'STAND_IN'
#!/bin/sh
echo "$*" >>"$TARQUEL_STAND_IN_LOG/cmake"
if [ "$1" = "--build" ]; then
    mkdir -p "$2/TarquelVR5812_artefacts/Release/VST3/TarquelVR5812.vst3/Contents"
fi
STAND_IN
chmod +x "$bin"/*

export PATH="$bin:$PATH" HOME="$work/home" TARQUEL_STAND_IN_LOG="$log"
mkdir -p "$HOME"

testPackages=(ardour openbox x11-utils xvfb xauth libxtst-dev libgtest-dev libbenchmark-dev clang-format)
pluginPackages=(cmake ninja-build make patch g++ pkgconf juce-modules-source libxcursor-dev fonts-dejavu-core)
failures=0

fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

# The packages of the "install" call to apt-get, into the associative array "asked".
declare -A asked
readRequest() {
    asked=()
    local line
    line=$(grep -m 1 -- '^install ' "$log/apt-get" 2>/dev/null || true)
    for package in ${line#* --no-install-recommends }; do
        asked[$package]=1
    done
}

reset() {
    rm -f "$log"/*
    rm -rf "$repo/build" "$HOME/.vst3"
}

# ./install.sh: the plug-in's packages and none of the tests', configured without the tests.
reset
(cd "$repo" && ./install.sh >"$log/output" 2>&1) || fail "./install.sh exited with $?: $(cat "$log/output")"
[ "$(grep -c '^install ' "$log/apt-get" 2>/dev/null)" = 1 ] || fail "./install.sh: not one apt-get install"
readRequest
for package in "${pluginPackages[@]}"; do
    [ -n "${asked[$package]:-}" ] || fail "./install.sh does not ask for $package"
done
for package in "${testPackages[@]}"; do
    [ -z "${asked[$package]:-}" ] || fail "./install.sh asks for $package"
done
grep -q -- '-DTARQUEL_BUILD_TESTS=OFF' "$log/cmake" && grep -q -- '-DTARQUEL_BUILD_BENCH=OFF' "$log/cmake" ||
    fail "./install.sh configures the tests or benchmarks: $(head -n 1 "$log/cmake")"
[ "$(tail -n 1 "$log/frontend" 2>/dev/null)" = noninteractive ] || fail "apt-get install may ask questions"
[ -d "$HOME/.vst3/TarquelVR5812.vst3" ] || fail "./install.sh did not install the bundle into ~/.vst3"

# ./test.sh's installation: the plug-in's packages and the tests'.
reset
status=0
(cd "$repo" && ./test.sh >"$log/output" 2>&1) || status=$?
[ "$status" = 42 ] || fail "./test.sh did not reach its format check (exit $status): $(cat "$log/output")"
readRequest
for package in "${pluginPackages[@]}" "${testPackages[@]}"; do
    [ -n "${asked[$package]:-}" ] || fail "./test.sh does not ask for $package"
done

# Only what is missing is asked for, and nothing when everything is there.
reset
printf '%s\n' "${pluginPackages[@]}" ardour >"$log/installed"
(cd "$repo" && scripts/install-dependencies.sh tests >"$log/output" 2>&1) || fail "tests set: exit $?"
readRequest
for package in "${testPackages[@]}"; do
    [ -n "${asked[$package]:-}" ] || [ "$package" = ardour ] || fail "the tests set does not ask for $package"
done
[ ${#asked[@]} = $((${#testPackages[@]} - 1)) ] ||
    fail "with the plug-in's packages and ardour there, the tests set asks for: ${!asked[*]}"
reset
printf '%s\n' "${pluginPackages[@]}" >"$log/installed"
(cd "$repo" && scripts/install-dependencies.sh plugin >"$log/output" 2>&1) || fail "plugin set: exit $?"
[ ! -e "$log/apt-get" ] || fail "everything there, yet apt-get ran: $(cat "$log/apt-get")"

# A set must be named.
for argument in "" all; do
    status=0
    (cd "$repo" && scripts/install-dependencies.sh $argument >"$log/output" 2>&1) || status=$?
    [ "$status" = 2 ] || fail "install-dependencies.sh '$argument' exited with $status"
done
[ ! -e "$log/apt-get" ] || fail "apt-get ran without a set named"

[ "$failures" = 0 ] && echo "PASSED"
exit "$failures"
