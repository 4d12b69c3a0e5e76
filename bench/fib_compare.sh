#!/bin/bash
# (fib 25) of the naive recursive definition in wex's interpreter, in Emacs
# Lisp interpreted (emacs -Q --batch -l fib.el, not byte-compiled) and in
# TinyScheme. Each is timed as a whole process with the call and without it;
# the difference is the computation alone. Best of several runs each, in
# CPU time (the ratio) and in wall time.
#
# usage: bench/fib_compare.sh [build-dir] [runs]
#   build-dir: a build of this tree holding bench/wex_lisp_batch (default build)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${2:-5}
batch=$build/bench/wex_lisp_batch
[ -x "$batch" ] || { echo "no $batch: build the target wex_lisp_batch first" >&2; exit 2; }

need() {  # command package
    command -v "$1" >/dev/null 2>&1 && return
    echo "installing $2" >&2
    apt-get update -qq >/dev/null
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$2" >/dev/null
}
need emacs emacs-nox
need tinyscheme tinyscheme

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
definition='(defun fib (n) (if (< n 2) n (+ (fib (- n 1)) (fib (- n 2)))))'
printf '%s\n(fib 25)\n' "$definition" >"$work/with.lisp"
printf '%s\n' "$definition" >"$work/without.lisp"
printf '%s\n(fib 25)\n' "$definition" >"$work/with.el"
printf '%s\n' "$definition" >"$work/without.el"
scheme_definition='(define (fib n) (if (< n 2) n (+ (fib (- n 1)) (fib (- n 2)))))'
printf '%s\n(fib 25)\n(quit)\n' "$scheme_definition" >"$work/with.scm"
printf '%s\n(quit)\n' "$scheme_definition" >"$work/without.scm"

# Best CPU time (user + system, from the child's resource usage) and best
# wall time, in microseconds, of a command over the runs. CPU time is the
# figure compared: wall time on a shared or virtual machine also counts
# waiting for the processor.
best_us() {
    python3 - "$runs" "$@" <<'PY'
import os, resource, subprocess, sys, time
runs, command = int(sys.argv[1]), sys.argv[2:]
best_cpu = best_wall = None
for _ in range(runs):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    best_cpu = cpu if best_cpu is None else min(best_cpu, cpu)
    best_wall = wall if best_wall is None else min(best_wall, wall)
print(int(best_cpu * 1e6), int(best_wall * 1e6))
PY
}

# The computation: with the call minus without it, CPU and wall.
compute_ms() {  # with-command... -- without-command...
    local with=() without=() seen=
    for a in "$@"; do
        if [ "$a" = "--" ]; then seen=1; continue; fi
        if [ -z "$seen" ]; then with+=("$a"); else without+=("$a"); fi
    done
    local wc ww oc ow
    read -r wc ww < <(best_us "${with[@]}")
    read -r oc ow < <(best_us "${without[@]}")
    echo $(((wc - oc) / 1000)) $(((ww - ow) / 1000))
}

read -r wex wex_wall < <(compute_ms "$batch" "$work/with.lisp" -- "$batch" "$work/without.lisp")
read -r emacs emacs_wall < <(compute_ms emacs -Q --batch -l "$work/with.el" -- emacs -Q --batch -l "$work/without.el")
read -r scheme scheme_wall < <(compute_ms tinyscheme "$work/with.scm" -- tinyscheme "$work/without.scm")

echo "(fib 25), best of $runs runs, with the call minus without it:"
printf '%-12s %8s %8s\n' "" "CPU ms" "wall ms"
printf '%-12s %8d %8d\n' wex "$wex" "$wex_wall"
printf '%-12s %8d %8d\n' emacs "$emacs" "$emacs_wall"
printf '%-12s %8d %8d\n' tinyscheme "$scheme" "$scheme_wall"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b <= 0) print "n/a"; else printf "%.2f", a / b }'; }
echo "wex / emacs (CPU):      $(ratio "$wex" "$emacs")   (wall: $(ratio "$wex_wall" "$emacs_wall"))"
echo "wex / tinyscheme (CPU): $(ratio "$wex" "$scheme")   (wall: $(ratio "$wex_wall" "$scheme_wall"))"
