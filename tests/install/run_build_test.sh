#!/usr/bin/env bash
# scripts/run on a machine that has never installed the test libraries: with GoogleTest and
# Google Benchmark made unfindable, it still configures and builds the programs it runs.
# Usage: run_build_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
top=$1
build=$2
rm -rf "$build"
QORVANE_BUILD_DIR=$build "$top/scripts/run" --build-only \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON

for program in saver/app/Qorvane tools/ctl/qorctl; do
  [ -x "$build/$program" ] || { echo "scripts/run did not build $program" >&2; exit 1; }
done
if grep -q '^QORVANE_BUILD_TESTS:BOOL=ON' "$build/CMakeCache.txt"; then
  echo "scripts/run configured the tests" >&2
  exit 1
fi

# The program it built answers on a registry of its own.
state=$(mktemp -d)
trap 'rm -rf "$state"' EXIT
value=$(QORVANE_USER_REGISTRY="$state/user" QORVANE_MACHINE_REGISTRY="$state/machine" "$build/tools/ctl/qorctl" get ChangeTime)
[ "$value" = 15 ] || { echo "qorctl get ChangeTime printed '$value'" >&2; exit 1; }
echo "scripts/run built Qorvane and qorctl without the test libraries"
