#!/usr/bin/env bash
# `make run` builds the programs and what they carry, and nothing of the tests: every command that
# building the target of its build step runs (compiles, links, generated files) names no test
# source, test program or test library, and together they make the editor, the viewer, the stub,
# the viewer's runtime pack and the help document.
# Usage: check-run-target.sh <source folder> <build folder> <ninja>
set -euo pipefail
source_dir=$1
build_dir=$2
ninja=$3

step=$(make --no-print-directory -n -C "$source_dir" run BUILD="$build_dir" | grep -e '--build' || true)
if [ -z "$step" ]; then
  echo "make run has no build step"
  exit 1
fi
# A build step without a target builds everything.
target=$(sed -n 's/.*--target[ =]\([^ ]*\).*/\1/p' <<<"$step")
target=${target:-all}
echo "make run builds: $target"

commands=$("$ninja" -C "$build_dir" -t commands "$target")
tests=$(grep -n -E '(^|[ /])tests/|gtest|gmock|Qt6?Test' <<<"$commands" || true)
if [ -n "$tests" ]; then
  echo "make run builds parts of the tests:"
  head -20 <<<"$tests"
  exit 1
fi
for output in editor/kelvonotebook editor/Kelvo_Notebook_Viewer.exe editor/Stubrun.exe \
              editor/Kelvo_Notebook_Runtime.pack editor/kelvo_notebook_help.pdf; do
  if ! grep -q -F -- "$output" <<<"$commands"; then
    echo "make run does not build $output"
    exit 1
  fi
done
echo "make run builds the programs and no test"
