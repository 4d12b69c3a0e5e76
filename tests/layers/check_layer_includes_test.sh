#!/usr/bin/env bash
# The include check on a small tree of three layers (low < mid < high) and
# a tests/ folder: each case plants one include and names the exit status
# and the report line the check must give.
# Usage: check_layer_includes_test.sh path/to/check_layer_includes.py
set -u
checker=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rules=(low= mid=low high=mid,low)

# A tree that keeps to the layers: own headers, lower ones, system ones.
fresh_tree() {
    rm -rf "$work/src"
    mkdir -p "$work/src/low/sub" "$work/src/mid" "$work/src/high" "$work/src/tests"
    printf '#include <string>\n#include "low/a.h"\n' >"$work/src/low/a.h"
    printf '#include "low/a.h"\n' >"$work/src/low/sub/deep.cpp"
    printf '#include "low/a.h"\n#include "mid/b.h"\n#include <gtest/gtest.h>\n' >"$work/src/mid/b.h"
    printf '#include "mid/b.h"\n#include "low/a.h"\n#include "high/c.h"\n' >"$work/src/high/c.cpp"
    printf '#include "high/c.h"\n' >"$work/src/tests/t.cpp"
}

failures=0
# file | line to add | expected status | expected report ("" for none)
cases=(
    'low/a.h||0|'
    'low/a.h|#include "high/c.h"|1|low/a.h:3: high/c.h is a header of high/, which is not below this folder'
    'low/a.h|#include "mid/b.h"|1|low/a.h:3: mid/b.h is a header of mid/'
    'mid/b.h|  #  include "high/c.h"|1|mid/b.h:4: high/c.h is a header of high/'
    'low/sub/deep.cpp|#include <mid/b.h>|1|low/sub/deep.cpp:2: mid/b.h is a header of mid/'
    'mid/b.h|#include "../high/c.h"|1|mid/b.h:4: ../high/c.h climbs out of its folder'
    'high/c.cpp|#include "tests/t.h"|1|high/c.cpp:4: tests/t.h is a header of tests/'
    'high/c.cpp|#include "low/a.h" // again|0|'
    'mid/b.h|// #include "high/c.h" is not written here|0|'
)
for entry in "${cases[@]}"; do
    IFS='|' read -r file line status report <<<"$entry"
    fresh_tree
    [ -n "$line" ] && printf '%s\n' "$line" >>"$work/src/$file"
    output=$(python3 "$checker" "$work/src" "${rules[@]}" 2>/dev/null)
    got=$?
    if [ "$got" != "$status" ] || { [ -n "$report" ] && [[ $output != *"$report"* ]]; } ||
        { [ -z "$report" ] && [ -n "$output" ]; }; then
        echo "FAIL: $file + '$line': status $got (want $status), report: $output"
        failures=$((failures + 1))
    fi
done

# Rules the check cannot apply: a folder that is not there, a malformed rule.
fresh_tree
for bad in "gone=low" "low"; do
    python3 "$checker" "$work/src" low= "$bad" >/dev/null 2>&1
    got=$?
    if [ "$got" != 2 ]; then
        echo "FAIL: rule '$bad': status $got (want 2)"
        failures=$((failures + 1))
    fi
done

[ "$failures" = 0 ] && echo "include check: all cases as expected"
exit $((failures > 0))
