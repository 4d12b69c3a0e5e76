#!/usr/bin/env bash
# wex's copy, move and delete against cp -a, mv and rm -rf, in the same run,
# taking turns round by round:
#   copy of 10,000 files of 4 KB, and of one file of 1 GiB (on the disk of
#   the work directory), move of the 10,000 files to /dev/shm (another file
#   system), delete of the 10,000 files;
# each through the engine alone (bench/file_ops_driver) and through the
# default wex.ini (wex --batch calling run-transfer and run-delete, what
# F5, F6 and F8 call once their dialogs are answered). The median wall
# time of each, the median processor time (user and system: what the
# program itself costs, without the time the disk makes it wait), and the
# ratios to the floor.
#
# Then, in tmux at 80x24 through the keys: the resident memory of wex while
# F5 copies a directory of 25,000, 50,000 and 100,000 files (on /dev/shm),
# how soon the progress shows after Enter, and what the progress costs
# (the same copy with show-progress doing nothing).
#
# usage: bench/file_ops_compare.sh [build-dir] [rounds] [work-dir]
#   build-dir: a build holding wex and bench/file_ops_driver (default build)
#   work-dir: where the trees are made; its disk is the one measured
#             (default BUILD/bench-file-ops). The move goes to /dev/shm,
#             or to BUILD when work-dir is on /dev/shm itself.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
rounds=${2:-5}
base=${3:-$build/bench-file-ops}
wex=$build/wex
driver=$build/bench/file_ops_driver
for program in "$wex" "$driver"; do
    [[ -x $program ]] || { echo "no $program: build wex and file_ops_driver first" >&2; exit 2; }
done
mkdir -p "$base"
work=$(mktemp -d "$base/run-XXXXXX")
other_base=/dev/shm
[[ $(stat -c %d "$work") == $(stat -c %d /dev/shm) ]] && other_base=$build
shm=$(mktemp -d "$other_base/wex-bench-XXXXXX")
socket="wex-bench-$$"
cleanup() {
    tmux -L "$socket" kill-server >/dev/null 2>&1 || true
    rm -rf "$work" "$shm"
}
trap cleanup EXIT
if [[ $(stat -c %d "$work") == $(stat -c %d "$shm") ]]; then
    echo "$work and $shm are on one file system: no move across file systems to measure" >&2
    exit 2
fi

echo "making the trees in $work ..." >&2
mkdir "$work/small" "$work/big"
head -c 4096 /dev/urandom >"$work/4k"
for i in $(seq 1 10000); do cp "$work/4k" "$work/small/f$i"; done
head -c $((16 << 20)) /dev/urandom >"$work/16m"
for _ in $(seq 1 64); do cat "$work/16m"; done >"$work/big/one.bin"
sync

now() { echo "${EPOCHREALTIME/./}"; }  # microseconds
results=$work/results
: >"$results"
# Times one command: wall and processor milliseconds. The preparation and
# the clearing up are not timed.
timed() {  # case program command...
    local case=$1 program=$2 start end
    shift 2
    start=$(now)
    /usr/bin/time -f "%U %S" -o "$work/cpu" "$@" >/dev/null 2>"$work/stderr" ||
        { echo "$case $program failed:" >&2; cat "$work/stderr" >&2; exit 1; }
    end=$(now)
    echo "$case $program $(((end - start) / 1000)) $(awk '{ printf "%d", ($1 + $2) * 1000 }' "$work/cpu")" >>"$results"
}
lisp() {  # file text: a Lisp file for wex --batch
    printf '%s\n' "$2" >"$1"
}
lisp "$work/copy-small.l" "(run-transfer \"Copy\" (list \"$work/small\") \"$work/out\")"
lisp "$work/copy-big.l" "(run-transfer \"Copy\" (list \"$work/big/one.bin\") \"$work/out\")"
lisp "$work/move.l" "(run-transfer \"Move\" (list \"$work/moving\") \"$shm\")"
# The user's answer to the directory question: yes.
lisp "$work/delete.l" "(defun ask-delete-directory (path) 'yes) (run-delete (list \"$work/doomed\"))"

# One measurement of a case by a program, with its preparation.
run_case() {  # case program
    local case=$1 program=$2
    rm -rf "$work/out" "$work/moving" "$work/doomed" "$shm/moving"
    mkdir "$work/out"
    [[ $case == move-10k ]] && cp -a "$work/small" "$work/moving"
    [[ $case == delete-10k ]] && cp -a "$work/small" "$work/doomed"
    # What the removals and copies before left to the disk (a discard of
    # freed blocks above all) is done before the clock starts.
    sync
    sleep 0.5
    case "$case $program" in
    "copy-10k floor") timed "$case" "$program" cp -a "$work/small" "$work/out" ;;
    "copy-10k engine") timed "$case" "$program" "$driver" copy "$work/small" "$work/out" ;;
    "copy-10k wex.ini") timed "$case" "$program" "$wex" --batch -f "$work/copy-small.l" ;;
    "copy-1g floor") timed "$case" "$program" cp -a "$work/big/one.bin" "$work/out" ;;
    "copy-1g engine") timed "$case" "$program" "$driver" copy "$work/big/one.bin" "$work/out" ;;
    "copy-1g wex.ini") timed "$case" "$program" "$wex" --batch -f "$work/copy-big.l" ;;
    "move-10k floor") timed "$case" "$program" mv "$work/moving" "$shm" ;;
    "move-10k engine") timed "$case" "$program" "$driver" move "$work/moving" "$shm" ;;
    "move-10k wex.ini") timed "$case" "$program" "$wex" --batch -f "$work/move.l" ;;
    "delete-10k floor") timed "$case" "$program" rm -rf "$work/doomed" ;;
    "delete-10k engine") timed "$case" "$program" "$driver" delete "$work/doomed" ;;
    "delete-10k wex.ini") timed "$case" "$program" "$wex" --batch -f "$work/delete.l" ;;
    esac
}

# The programs take turns, and the one that goes first changes from round
# to round: whatever the disk still does after the last case falls on each
# alike.
programs=(floor engine wex.ini)
for round in $(seq 1 "$rounds"); do
    echo "round $round of $rounds ..." >&2
    for case in copy-10k copy-1g move-10k delete-10k; do
        for turn in 0 1 2; do
            run_case "$case" "${programs[$(((round + turn) % 3))]}"
        done
    done
done
rm -rf "$work/out" "$shm/moving"

median() {  # case program column (3 wall, 4 processor)
    awk -v c="$1" -v p="$2" -v k="$3" '$1 == c && $2 == p { print $k }' "$results" | sort -n |
        awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
ratio() { [[ $2 == 0 ]] && echo "-" || printf '%.2f' "$(echo "$1 / $2" | bc -l)"; }
table() {  # column title
    echo
    echo "$2, median of $rounds rounds (ms); the floor is cp -a, mv, rm -rf"
    printf '%-12s %8s %8s %8s %12s %12s %6s\n' case floor engine wex.ini engine/floor wex.ini/floor goal
    for case in copy-10k copy-1g move-10k delete-10k; do
        floor=$(median "$case" floor "$1")
        engine=$(median "$case" engine "$1")
        ini=$(median "$case" wex.ini "$1")
        goal=1.1
        [[ $case == delete-10k ]] && goal=1.2
        printf '%-12s %8s %8s %8s %12s %12s %6s\n' "$case" "$floor" "$engine" "$ini" \
            "$(ratio "$engine" "$floor")" "$(ratio "$ini" "$floor")" "$goal"
    done
    echo "round by round:"
    for case in copy-10k copy-1g move-10k delete-10k; do
        printf '  %-12s' "$case"
        for program in floor engine wex.ini; do
            printf ' %s: %s' "$program" "$(awk -v c="$case" -v p="$program" -v k="$1" '$1 == c && $2 == p { printf "%s ", $k }' "$results")"
        done
        echo
    done
}
table 3 "Wall time"
table 4 "Processor time (user + system)"

# --- through the keys, in tmux ------------------------------------------------

command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed: no memory and progress figures" >&2; exit 0; }
T() { tmux -L "$socket" "$@"; }
pane() { T capture-pane -p -t bench; }
wait_shown() {  # text [tries of 10 ms]
    for _ in $(seq 1 "${2:-6000}"); do
        pane | grep -q -F -- "$1" && return 0
        sleep 0.01
    done
    echo "never shown: $1" >&2
    pane >&2
    return 1
}
# A tree of count files of 1 byte, in directories of 1,000.
make_files() {  # directory count
    mkdir -p "$1"
    for ((d = 0; d < $2 / 1000; ++d)); do
        mkdir "$1/$d"
        (cd "$1/$d" && for i in $(seq 1 1000); do : >"f$i"; done)
    done
}
quiet_progress=$work/quiet-progress.l
lisp "$quiet_progress" "(defun show-progress (done total name kib-done kib-total) nil)"
T -f /dev/null new-session -d -s bench -x 80 -y 24 "sleep 3600"
T set-option -g remain-on-exit on >/dev/null

# Starts wex (extra arguments before the directories), F5 on the only entry
# of left, Enter; prints "peak-rss-kib first-progress-ms total-ms cpu-ms"
# (the processor time of wex from its start to the summary).
copy_through_keys() {  # left right [-f file]
    local left=$1 right=$2 extra=${3:-} pid start first=-1 peak=0 rss end cpu
    rm -f "$work/pid"
    T respawn-pane -k -t bench "sh -c 'echo \$\$ >$work/pid; exec $wex $extra $left $right' 2>/dev/null"
    wait_shown "10Quit" 500
    pid=$(cat "$work/pid")
    T send-keys -t bench Down
    sleep 0.3
    T send-keys -t bench F5
    wait_shown "to:" 500
    start=$(now)
    T send-keys -t bench Enter
    while ! pane | grep -q "Copy: 1 done"; do
        rss=$(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status")
        ((rss > peak)) && peak=$rss
        if ((first < 0)) && pane | grep -q " of [0-9]"; then first=$((($(now) - start) / 1000)); fi
        sleep 0.01
    done
    end=$(now)
    cpu=$(awk -v hz="$(getconf CLK_TCK)" '{ printf "%d", ($14 + $15) * 1000 / hz }' "/proc/$pid/stat")
    T send-keys -t bench F10
    echo "$peak $first $(((end - start) / 1000)) $cpu"
}

echo
echo "Through the keys (F5, Enter) in tmux, trees of 1-byte files on /dev/shm:"
printf '%-10s %14s %20s %14s\n' files "peak RSS (KiB)" "progress after (ms)" "copy (ms)"
for count in 25000 50000 100000; do
    rm -rf "$shm/tree" "$shm/to" && mkdir -p "$shm/tree" "$shm/to"
    make_files "$shm/tree/files" "$count"
    read -r peak first total _ < <(copy_through_keys "$shm/tree" "$shm/to")
    printf '%-10s %14s %20s %14s\n' "$count" "$peak" "$first" "$total"
done

echo
echo "What the progress costs: the same copy of 100,000 files, rounds taking turns;"
echo "processor time of wex (ms), and wall time (ms)"
with=() without=() with_wall=() without_wall=()
for round in $(seq 1 "$rounds"); do
    rm -rf "$shm/to" && mkdir "$shm/to"
    read -r _ _ total cpu < <(copy_through_keys "$shm/tree" "$shm/to")
    with+=("$cpu") with_wall+=("$total")
    rm -rf "$shm/to" && mkdir "$shm/to"
    read -r _ _ total cpu < <(copy_through_keys "$shm/tree" "$shm/to" "-f $quiet_progress")
    without+=("$cpu") without_wall+=("$total")
done
middle() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
echo "  with progress:    processor ${with[*]} (median $(middle "${with[@]}"))   wall ${with_wall[*]} (median $(middle "${with_wall[@]}"))"
echo "  without progress: processor ${without[*]} (median $(middle "${without[@]}"))   wall ${without_wall[*]} (median $(middle "${without_wall[@]}"))"
printf '  difference in processor time: %.1f%% (goal under 2%%; rounds vary by more on a shared machine)\n' \
    "$(echo "($(middle "${with[@]}") / $(middle "${without[@]}") - 1) * 100" | bc -l)"

# The cost itself: 1,000 calls of the default show-progress in the
# running program, timed by wex ("p" below), and what drawing them costs
# the terminal (each call is followed by one update of the screen).
calls_file=$work/calls.l
lisp "$calls_file" "(global-set-key nil \"p\" '(let ((i 0) (ms 0))
  (setq ms (time (while (< i 1000)
                   (show-progress i 100000 \"$shm/tree/files/1/f1\" (* i 100) 102400)
                   (setq i (+ i 1)))))
  (end-progress)
  (message (sprintf \"\\nshow-progress x1000: %d ms\" ms))))"
rm -f "$work/pid"
T respawn-pane -k -t bench "sh -c 'echo \$\$ >$work/pid; exec $wex -f $calls_file $shm $shm' 2>/dev/null"
wait_shown "10Quit" 500
T send-keys -t bench p
wait_shown "show-progress x1000:" 3000
per_thousand=$(pane | sed -n 's/.*show-progress x1000: \([0-9]*\) ms.*/\1/p' | tail -1)
T send-keys -t bench F10
printf '  one call of show-progress: %.3f ms, at most every %d ms: %.2f%% of the time\n' \
    "$(echo "$per_thousand / 1000" | bc -l)" 100 "$(echo "$per_thousand / 1000 / 100 * 100" | bc -l)"
