#!/usr/bin/env bash
# A library whose sources include a header above its layer does not build, however the include
# is spelled: kn_publish_headers makes the library's build check its folder first. A small
# project of the repository's CMake module and layer script, with a metadata library, is built
# with each include in turn; the compiler alone would have taken the "../" and the absolute
# spellings.
set -euo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The project must not be taken for part of a git work tree above it.
export GIT_CEILING_DIRECTORIES=$(dirname "$work")
mkdir -p "$work/project/scripts" "$work/project/cmake" "$work/project/metadata" \
  "$work/project/mainwindow"
cp "$root/scripts/check-layers" "$work/project/scripts/"
cp "$root/cmake/KnPublishHeaders.cmake" "$work/project/cmake/"
printf '#pragma once\ninline int Window() { return 1; }\n' >"$work/project/mainwindow/MainForm.h"
printf '#pragma once\nint Record();\n' >"$work/project/metadata/Record.h"
cat >"$work/project/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(LayerProbe CXX)
list(APPEND CMAKE_MODULE_PATH ${PROJECT_SOURCE_DIR}/cmake)
include(KnPublishHeaders)
add_subdirectory(metadata)
CMAKE
cat >"$work/project/metadata/CMakeLists.txt" <<'CMAKE'
add_library(kn_metadata STATIC Record.cpp)
kn_publish_headers(kn_metadata)
CMAKE

# include | builds
cases=(
  '"metadata/Record.h"|yes'
  '"../mainwindow/MainForm.h"|no'
  "\"$work/project/mainwindow/MainForm.h\"|no"
  '"../../project/mainwindow/MainForm.h"|no'
)
printf '#include "metadata/Record.h"\nint Record() { return 0; }\n' >"$work/project/metadata/Record.cpp"
cmake -S "$work/project" -B "$work/build" >/dev/null
failed=0
for case in "${cases[@]}"; do
  include=${case%|*}
  builds=${case##*|}
  printf '#include %s\nint Record() { return 0; }\n' "$include" >"$work/project/metadata/Record.cpp"
  if output=$(cmake --build "$work/build" 2>&1); then
    result=yes
  else
    result=no
  fi
  if [ "$result" != "$builds" ]; then
    echo "#include $include: built $result, expected $builds" >&2
    echo "$output" >&2
    failed=1
  elif [ "$result" = no ] && ! grep -q "metadata/Record.cpp:1: " <<<"$output"; then
    echo "#include $include: the build stopped without naming the include: $output" >&2
    failed=1
  fi
done
[ $failed -eq 0 ] && echo "each folder's includes are checked before it builds"
exit $failed
