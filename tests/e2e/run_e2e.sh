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
# Nothing the script started outlives the test, however the test ends
# (ctest ends a test past its time limit with SIGKILL, so no trap of this
# shell runs then):
#   - the script runs in a process group of its own;
#   - tmux keeps its server sockets in the private directory (TMUX_TMPDIR),
#     so every server the script started is known and killed;
#   - everything it starts carries WEX_E2E_RUN in its environment, so what a
#     server leaves behind (wex in a pane, a program wex started) is found
#     and killed too;
#   - a guard outside this shell's process tree and process group waits for
#     this shell to end, however it ends, and then ends all of that.
# Usage: run_e2e.sh SCRIPT PROGRAM   (SCRIPT gets PROGRAM, possibly wrapped)
#        run_e2e.sh --guard RUN_DIRECTORY PID   (the guard, started here)
set -u

# The processes whose environment holds WEX_E2E_RUN=$1: the script and
# all it started. (grep runs without the mark, so it does not find itself.)
marked_processes() {
    local file pid
    for file in $(env -u WEX_E2E_RUN grep -lzxF -- "WEX_E2E_RUN=$1" /proc/[0-9]*/environ 2>/dev/null); do
        pid=${file#/proc/}
        echo "${pid%/environ}"
    done
}

# Ends what the run in directory $1 started: the script's process group
# ($2, when given), every tmux server with a socket there (its panes get a
# hang-up), then every process that still carries the run's mark a second
# later. Prints how many had to be killed that way.
end_the_run() {
    local run=$1 group=${2-} socket left=""
    [[ -n $group ]] && kill -KILL -- "-$group" 2>/dev/null
    for socket in "$run"/tmux-*/*; do
        [[ -S $socket ]] && tmux -S "$socket" kill-server 2>/dev/null
    done
    for _ in $(seq 1 20); do
        left=$(marked_processes "$run")
        [[ -z $left ]] && break
        sleep 0.05
    done
    # shellcheck disable=SC2086  # one process id per word
    [[ -n $left ]] && kill -KILL $left 2>/dev/null
    wc -w <<<"$left"
}

# True while process $1 runs (a zombie has ended).
running() {
    local state
    state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null) || return 1
    [[ ${state:0:1} != Z ]]
}

if [[ ${1-} == --guard ]]; then
    trap '' HUP INT TERM
    run=$2 harness=$3
    while running "$harness" && [[ -d $run ]]; do sleep 0.5; done
    # The harness removes the directory when it ends normally.
    if [[ -d $run ]]; then
        end_the_run "$run" >/dev/null
        rm -rf "$run"
    fi
    exit 0
fi

script=$1
program=$(realpath "$2")
run=$(mktemp -d)
reports=$run/reports
mkdir "$reports"
script_pid=""
finish_run() {
    local left
    left=$(end_the_run "$run" "$script_pid")
    ((left > 0)) && echo "note: $left process(es) the script left running were ended"
    rm -rf "$run"
}
trap finish_run EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP
# setsid: in a session of its own, out of reach of signals sent to this
# shell's process group; its input and output go nowhere.
(setsid "$0" --guard "$run" "$$" </dev/null >/dev/null 2>&1 &)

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

# A process group of its own (setsid makes the script its leader), ended
# as a whole; the script and what it starts carry the mark, and tmux puts
# its sockets into the run's directory.
TMUX_TMPDIR=$run WEX_E2E_RUN=$run setsid "$script" "$run_program" </dev/null &
script_pid=$!
wait "$script_pid"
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
