#!/bin/bash
# (fib N) of the naive recursive definition (N = 30 unless given) in wex's
# interpreter, in Emacs Lisp interpreted (emacs -Q --batch -l fib.el, not
# byte-compiled), in Lua 5.4 and in TinyScheme. Each is timed as a whole
# process with the call and without it; the difference is the computation
# alone. Best of several runs each, the programs taking turns run by run,
# in CPU time (the ratios) and in wall time.
#
# usage: bench/fib_compare.sh [build-dir] [runs] [n] [other-build-dir]
#   build-dir: a build of this tree holding bench/wex_lisp_batch (default build)
#   other-build-dir: another build, shown as "wex-other" (for a before and
#   after in one run)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${2:-5}
n=${3:-30}
other=${4:-}
batch=$build/bench/wex_lisp_batch
[ -x "$batch" ] || { echo "no $batch: build the target wex_lisp_batch first" >&2; exit 2; }
if [ -n "$other" ]; then
    other_batch=$other/bench/wex_lisp_batch
    [ -x "$other_batch" ] || { echo "no $other_batch" >&2; exit 2; }
fi

need() {  # command package
    command -v "$1" >/dev/null 2>&1 && return
    echo "installing $2" >&2
    apt-get update -qq >/dev/null
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$2" >/dev/null
}
need emacs emacs-nox
need lua5.4 lua5.4
need tinyscheme tinyscheme

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
definition='(defun fib (n) (if (< n 2) n (+ (fib (- n 1)) (fib (- n 2)))))'
printf '%s\n(fib %d)\n' "$definition" "$n" >"$work/with.lisp"
printf '%s\n' "$definition" >"$work/without.lisp"
printf '%s\n(fib %d)\n' "$definition" "$n" >"$work/with.el"
printf '%s\n' "$definition" >"$work/without.el"
lua_definition='local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end'
printf '%s\nfib(%d)\n' "$lua_definition" "$n" >"$work/with.lua"
printf '%s\n' "$lua_definition" >"$work/without.lua"
scheme_definition='(define (fib n) (if (< n 2) n (+ (fib (- n 1)) (fib (- n 2)))))'
printf '%s\n(fib %d)\n(quit)\n' "$scheme_definition" "$n" >"$work/with.scm"
printf '%s\n(quit)\n' "$scheme_definition" >"$work/without.scm"

# Each program's command with the call and without it, by name.
programs=(wex)
declare -A with_cmd without_cmd
with_cmd[wex]="$batch $work/with.lisp"; without_cmd[wex]="$batch $work/without.lisp"
if [ -n "$other" ]; then
    programs+=(wex-other)
    with_cmd[wex-other]="$other_batch $work/with.lisp"; without_cmd[wex-other]="$other_batch $work/without.lisp"
fi
programs+=(emacs lua tinyscheme)
with_cmd[emacs]="emacs -Q --batch -l $work/with.el"; without_cmd[emacs]="emacs -Q --batch -l $work/without.el"
with_cmd[lua]="lua5.4 $work/with.lua"; without_cmd[lua]="lua5.4 $work/without.lua"
with_cmd[tinyscheme]="tinyscheme $work/with.scm"; without_cmd[tinyscheme]="tinyscheme $work/without.scm"

# For each program, the best CPU time (user + system, from the child's
# resource usage) and the best wall time, in ms, of the computation: with
# the call minus without it. The programs take turns run by run, so that a
# machine whose speed drifts treats them alike. CPU time is the figure
# compared: wall time on a shared or virtual machine also counts waiting
# for the processor.
results=$(
    for p in "${programs[@]}"; do printf '%s\t%s\t%s\n' "$p" "${with_cmd[$p]}" "${without_cmd[$p]}"; done |
    python3 -c '
import resource, subprocess, sys, time
runs = int(sys.argv[1])
rows = [line.rstrip("\n").split("\t") for line in sys.stdin]
def timed(command):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run(command.split(), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime), wall
best = {}
for _ in range(runs):
    for name, with_command, without_command in rows:
        for kind, command in (("with", with_command), ("without", without_command)):
            cpu, wall = timed(command)
            old = best.get((name, kind))
            best[(name, kind)] = (cpu, wall) if old is None else (min(old[0], cpu), min(old[1], wall))
for name, _, _ in rows:
    w, o = best[(name, "with")], best[(name, "without")]
    print(name, int((w[0] - o[0]) * 1000), int((w[1] - o[1]) * 1000))
' "$runs"
)

echo "(fib $n), best of $runs runs, with the call minus without it:"
printf '%-12s %8s %8s\n' "" "CPU ms" "wall ms"
while read -r name cpu wall; do printf '%-12s %8d %8d\n' "$name" "$cpu" "$wall"; done <<<"$results"
cpu_of() { awk -v p="$1" '$1 == p { print $2 }' <<<"$results"; }
wall_of() { awk -v p="$1" '$1 == p { print $3 }' <<<"$results"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b <= 0) print "n/a"; else printf "%.2f", a / b }'; }
for p in "${programs[@]}"; do
    [[ $p == wex* ]] || continue
    for q in emacs lua tinyscheme; do
        printf '%s / %s (CPU): %s   (wall: %s)\n' "$p" "$q" "$(ratio "$(cpu_of "$p")" "$(cpu_of "$q")")" \
            "$(ratio "$(wall_of "$p")" "$(wall_of "$q")")"
    done
done
