#!/usr/bin/env bash
# Plants sources in a small copy of the repository's folders (no git: the script lists the files
# itself) and checks that scripts/check-layers passes the includes that point down and flags, by
# file and line, every one that points up or sideways, every Qt header in a Qt-free folder and
# every include it cannot follow, whatever the file's extension.
set -euo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The copy must not be taken for part of a git work tree above it.
export GIT_CEILING_DIRECTORIES=$(dirname "$work")
mkdir -p "$work/scripts"
cp "$script" "$work/scripts/check-layers"

# The headers that the planted files include.
for header in platform/base/Paths.h platform/bitmap/ImageBitmap.h platform/probe/JpegMarkers.h \
  metadata/ImageParams.h codec/ImageCodec.h notebook/NotebookModel.h notebook/NotebookExeNames.h \
  widgets/logic/StripGeometry.h widgets/ThumbView.h mainwindow/logic/ViewZoom.h \
  mainwindow/MainForm.h dialogs/InfoForm.h editor/EditorProgram.h viewer/ViewerWindow.h; do
  mkdir -p "$work/$(dirname "$header")"
  printf '#pragma once\n' >"$work/$header"
done

# file | lines that must be flagged | the file's lines (separated by ";")
right_way=(
  'metadata/Right.cpp||#include "metadata/ImageParams.h";#include <vector>;#include "platform/probe/JpegMarkers.h"'
  'metadata/Right.inl||#include "./metadata/ImageParams.h";#include "ImageParams.h"'
  'widgets/logic/Right.hh||#include "StripGeometry.h";#include "platform/base/Paths.h"'
  'widgets/Right.hpp||#include <QWidget>;#include "logic/StripGeometry.h";#include "codec/ImageCodec.h"'
  'mainwindow/logic/Right.ipp||#include "ViewZoom.h";#include "../logic/ViewZoom.h";#include <string>'
  'stub/Right.c||#include "notebook/NotebookExeNames.h";#include "platform/base/Paths.h";#include <stdio.h>'
  'viewer/Right.cxx||#include "mainwindow/MainForm.h";#include "dialogs/InfoForm.h"'
  'notebook/Right.hxx||#  include   "metadata/ImageParams.h" // a comment;#include <zlib.h>'
  'platform/bitmap/Right.h||#include "platform/base/Paths.h";#include "../bitmap/Right.h"'
)
wrong_way=(
  'metadata/Up.inl|1|#include "mainwindow/MainForm.h"'
  'metadata/Up.hh|2|#include "metadata/ImageParams.h";#include "codec/ImageCodec.h"'
  'metadata/Dots.ipp|1 2|#include "metadata/../mainwindow/MainForm.h";#include "../notebook/NotebookModel.h"'
  'metadata/QtQuoted.cc|1 3|#include "QString";#include <cstdint>;#include "QtCore/qglobal.h"'
  'notebook/QtAngle.cxx|1 2|#include <QtGui/qimage.h>;#include_next <qstring.h>'
  'platform/probe/Up.hxx|1|#include "metadata/ImageParams.h"'
  'platform/base/Macro.c|2 3|#define HEADER "Paths.h";#include HEADER;#include \;  "mainwindow/MainForm.h"'
  'widgets/logic/Sideways.hpp|1 2|#include "../ThumbView.h";#include "widgets/ThumbView.h"'
  'mainwindow/logic/Up.h|2|#include "ViewZoom.h";#include "mainwindow/MainForm.h"'
  'stub/NotebookModel.cpp|2 3|#include "notebook/NotebookExeNames.h";#include "notebook/NotebookModel.h";#include "platform/bitmap/../../metadata/ImageParams.h"'
  'codec/Sideways.h|1|#include "notebook/NotebookModel.h"'
  'editor/Sideways.cpp|1|#include "viewer/ViewerWindow.h"'
  'viewer/Sideways.cpp|1|#include "editor/EditorProgram.h"'
  'dialogs/Climbs.cpp|1 2 3 4|#include "../../kn_mainwindow/mainwindow/MainForm.h";#include "/usr/include/mainwindow/MainForm.h";#include </abs/dialogs/InfoForm.h>;#include "../kn_widgets/widgets/ThumbView.h";#include "widgets/ThumbView.h"'
)

plant() {
  local file lines content
  IFS='|' read -r file lines content <<<"$1"
  mkdir -p "$work/$(dirname "$file")"
  tr ';' '\n' <<<"$content" >"$work/$file"
}

# Checks the script's complaints against the table: each flagged line and no other line.
failed=0
expect() {
  local output=$1 file lines content count line
  IFS='|' read -r file lines content <<<"$2"
  count=$(tr ';' '\n' <<<"$content" | wc -l)
  for ((line = 1; line <= count; line++)); do
    if [[ " $lines " == *" $line "* ]]; then
      grep -q "^$file:$line: " <<<"$output" || { echo "not flagged: $file:$line" >&2; failed=1; }
    else
      if grep -q "^$file:$line: " <<<"$output"; then
        echo "flagged, but points down: $(grep "^$file:$line: " <<<"$output")" >&2
        failed=1
      fi
    fi
  done
}

for case in "${right_way[@]}"; do plant "$case"; done
if ! output=$(bash "$work/scripts/check-layers" 2>&1); then
  echo "the includes that point down were not passed:" >&2
  echo "$output" >&2
  exit 1
fi

for case in "${wrong_way[@]}"; do plant "$case"; done
if output=$(bash "$work/scripts/check-layers" 2>&1); then
  echo "the wrong-way includes were passed: $output" >&2
  exit 1
fi
for case in "${right_way[@]}" "${wrong_way[@]}"; do expect "$output" "$case"; done
if [ $failed -ne 0 ]; then
  echo "--- the script said:" >&2
  echo "$output" >&2
  exit 1
fi
echo "$output"

# One folder at a time, as each library's build checks its own: only that folder's complaints,
# and a folder whose includes point down passes (widgets/ without widgets/logic/, a layer of its
# own).
for folder in platform/bitmap widgets; do
  if ! output=$(bash "$work/scripts/check-layers" --folder "$folder" 2>&1); then
    echo "the folder $folder/ was not passed: $output" >&2
    exit 1
  fi
done
if output=$(bash "$work/scripts/check-layers" --folder dialogs 2>&1); then
  echo "the wrong-way includes of dialogs/ were passed: $output" >&2
  exit 1
fi
if grep -v "^dialogs/Climbs.cpp:\|^check-layers: " <<<"$output" | grep -q .; then
  echo "checking dialogs/ flagged other folders: $output" >&2
  exit 1
fi
[ "$(grep -c '^dialogs/Climbs.cpp:' <<<"$output")" -eq 4 ] || { echo "not all of dialogs/ flagged: $output" >&2; exit 1; }
echo "$output"

# The link graph as the build writes it: a target, its folder, what the targets it links show it.
cat >"$work/links-right.txt" <<'LINKS'
kn_base platform/base
kn_metadata metadata platform/base/ platform/bitmap/ platform/probe/
kn_stubcore stub platform/base/ notebook/NotebookExeNames.h
kn_mainwindowlogic mainwindow/logic widgets/logic/ metadata/ platform/base/
kn_viewer viewer mainwindow/ viewer/SelfRemoval.h
LINKS
if ! output=$(bash "$work/scripts/check-layers" --links "$work/links-right.txt" 2>&1); then
  echo "the links that point down were not passed: $output" >&2
  exit 1
fi
# The same without the last line's end, then the wrong-way links, each named in the complaints.
printf 'kn_editor editor mainwindow/' >"$work/links-wrong.txt"
cp "$work/links-wrong.txt" "$work/links-unended.txt"
cat >>"$work/links-wrong.txt" <<'LINKS'

kn_metadata metadata platform/base/ codec/
kn_stubcore stub platform/base/ notebook/NotebookExeNames.h notebook/NotebookModel.h
kn_widgetslogic widgets/logic widgets/
kn_editor editor viewer/
LINKS
if ! bash "$work/scripts/check-layers" --links "$work/links-unended.txt" >/dev/null 2>&1; then
  echo "a right link on an unended line was not passed" >&2
  exit 1
fi
if output=$(bash "$work/scripts/check-layers" --links "$work/links-wrong.txt" 2>&1); then
  echo "the wrong-way links were passed: $output" >&2
  exit 1
fi
for complaint in "kn_metadata (metadata/) links the headers codec/," \
  "kn_stubcore (stub/) links the headers notebook/NotebookModel.h," \
  "kn_widgetslogic (widgets/logic/) links the headers widgets/," \
  "kn_editor (editor/) links the headers viewer/,"; do
  grep -qF "$complaint" <<<"$output" || { echo "not flagged: $complaint; the script said: $output" >&2; exit 1; }
done
[ "$(grep -c ') links the headers ' <<<"$output")" -eq 4 ] || { echo "flagged too much: $output" >&2; exit 1; }
echo "$output"
