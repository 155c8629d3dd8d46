#!/usr/bin/env bash
# Runs a test program of the sanitized build. LeakSanitizer checks for leaks once the program has ended, with every
# other thread stopped; now and then its own tracer dies on a thread that the display's GL driver is still tearing
# down, after every test has passed. Such a run proves nothing either way, so it is run once more, and that second
# run's verdict, leak check and all, is the one that counts.
set -uo pipefail
output=$(mktemp)
trap 'rm -f "$output"' EXIT
"$@" 2>&1 | tee "$output"
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ] && grep -q 'LeakSanitizer has encountered a fatal error' "$output" &&
    grep -q '^\[  PASSED  \]' "$output" && ! grep -q '^\[  FAILED  \]' "$output"; then
    echo "The leak checker itself failed after the tests passed; running them once more." >&2
    "$@"
    status=$?
fi
exit "$status"
