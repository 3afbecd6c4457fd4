#!/usr/bin/env bash
# Installs from Debian's packages what building and installing the plug-in needs ("plugin", as
# ./install.sh does), or that and what the tests add ("tests", as ./test.sh and CI do).
#
# Usage: install-dependencies.sh plugin|tests
set -euo pipefail

# make: GCC's link-time optimisation runs its parallel jobs through it. patch: the configure step
# applies the framework patches in cmake/patches. libxcursor-dev: JUCE's package needs it but does
# not name it. fonts-dejavu-core: the editor draws its text with it.
plugin=(cmake ninja-build make patch g++ pkgconf juce-modules-source libxcursor-dev fonts-dejavu-core)

# GoogleTest and Google Benchmark: the suites and benchmarks. xvfb, xauth: a virtual display for
# the editor tests. libxtst-dev: real pointer and key events in the host tests. openbox: the
# real-key editor tests run under a window manager, as on every desktop; x11-utils: xprop, with
# which scripts/with-window-manager.sh sees the window manager take the display. clang-format:
# the format check. ardour: a headless Ardour session loads, saves and reopens the plug-in.
tests=(libgtest-dev libbenchmark-dev xvfb xauth libxtst-dev openbox x11-utils clang-format ardour)

case "${1:-}" in
    plugin) packages=("${plugin[@]}") ;;
    tests) packages=("${plugin[@]}" "${tests[@]}") ;;
    *)
        echo "usage: $0 plugin|tests" >&2
        exit 2
        ;;
esac

# One query for every package: a package dpkg does not know is left out of the answer (and makes
# the query exit non-zero), and so counts as missing.
declare -A installed=()
while read -r package status; do
    if [ "$status" = "install ok installed" ]; then
        installed[$package]=1
    fi
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)

missing=()
for package in "${packages[@]}"; do
    [ -n "${installed[$package]:-}" ] || missing+=("$package")
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi

# The frontend goes through env: sudo clears the caller's environment.
echo "Installing: ${missing[*]}"
$sudo apt-get update
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
