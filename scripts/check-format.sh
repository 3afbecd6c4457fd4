#!/usr/bin/env bash
# Fails, naming the files, when a C++ source of ours differs from the repository's .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t files < <(find bench dsp editor processor tests tools -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
clang-format --dry-run -Werror "${files[@]}"
