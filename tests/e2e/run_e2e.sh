#!/usr/bin/env bash
# Runs one end-to-end script and fails it when a checker reported anything,
# even where the script itself never looks at the program's exit status.
#   - AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer (a
#     sanitized build) write their reports into a private directory;
#   - WEX_WRAPPER, when set, is a command put in front of the program, for
#     example WEX_WRAPPER="valgrind --error-exitcode=99": the script is
#     handed a small executable that runs the real one under it, beside a
#     link to its wex.ini. Valgrind writes its log into the same directory
#     and any error it counts fails the test.
# Usage: run_e2e.sh SCRIPT PROGRAM   (SCRIPT gets PROGRAM, possibly wrapped)
set -u
script=$1
program=$(realpath "$2")
reports=$(mktemp -d)
trap 'rm -rf "$reports"' EXIT

export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}log_path=$reports/asan"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}log_path=$reports/ubsan"

run_program=$program
if [[ -n ${WEX_WRAPPER:-} ]]; then
    read -r -a wrapper <<<"$WEX_WRAPPER"
    [[ $(basename "${wrapper[0]}") == valgrind ]] && wrapper+=("--log-file=$reports/valgrind.%p")
    mkdir "$reports/bin"
    run_program=$reports/bin/$(basename "$program")
    {
        echo '#!/bin/sh'
        printf 'exec'
        printf " '%s'" "${wrapper[@]}" "$program"
        echo ' "$@"'
    } >"$run_program"
    chmod +x "$run_program"
    [[ -e $(dirname "$program")/wex.ini ]] && ln -s "$(dirname "$program")/wex.ini" "$reports/bin/wex.ini"
fi

"$script" "$run_program"
status=$?

found=0
for log in "$reports"/asan* "$reports"/ubsan*; do
    [[ -s $log ]] || continue
    echo "FAIL sanitizer report $(basename "$log"):"
    cat "$log"
    found=1
done
for log in "$reports"/valgrind.*; do
    [[ -e $log ]] || continue
    if grep -q 'ERROR SUMMARY: [1-9]' "$log"; then
        echo "FAIL valgrind found errors ($(basename "$log")):"
        cat "$log"
        found=1
    elif grep -q 'ERROR SUMMARY' "$log"; then  # no summary: a child that went on to run another program
        echo "valgrind $(basename "$log"): $(grep -o 'ERROR SUMMARY: [0-9]* errors' "$log" | tail -n 1)"
    fi
done
((found)) && exit 1
exit "$status"
