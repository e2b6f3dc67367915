#!/usr/bin/env bash
# Usage: expect_include_refused.sh BUILD_DIR TARGET HEADER
# Passes when building TARGET fails because the compiler cannot find HEADER, and only then: a
# build that succeeds, or fails for another reason, fails the test.
set -uo pipefail
build=$1 target=$2 header=$3
output=$(cmake --build "$build" --target "$target" 2>&1)
status=$?
if [ $status -eq 0 ]; then
  echo "$target built: $header was reachable without linking its library" >&2
  exit 1
fi
if ! grep -F "$header" <<<"$output" | grep -qiE 'no such file|not found'; then
  echo "$target failed for another reason than the missing $header:" >&2
  echo "$output" >&2
  exit 1
fi
echo "$header refused, as it should be"
