#!/usr/bin/env bash
# Installs what building and testing the plug-in needs from Debian's packages.
set -euo pipefail

# make: GCC's link-time optimisation runs its parallel jobs through it. patch: the configure step
# applies the framework patches in cmake/patches. openbox: the real-key
# editor tests run under a window manager, as on every desktop; x11-utils: xprop, with which
# scripts/with-window-manager.sh sees the window manager take the display. ardour: a headless
# Ardour session loads, saves and reopens the plug-in as a DAW does.
packages=(cmake ninja-build make patch g++ pkgconf juce-modules-source libxcursor-dev
          libgtest-dev libbenchmark-dev xvfb xauth fonts-dejavu-core libxtst-dev
          clang-format openbox x11-utils ardour)

missing=()
for package in "${packages[@]}"; do
    # Captured whole, not piped into an early-exiting reader (SIGPIPE under pipefail).
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$package")
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi

echo "Installing: ${missing[*]}"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
