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

# Best CPU time (user + system) and best wall time, in milliseconds, of a
# command over the runs. CPU time is the figure compared: wall time on a
# shared or virtual machine also counts waiting for the processor.
best_ms() {
    local best_cpu= best_wall= out
    out=$(mktemp)
    for ((i = 0; i < runs; i++)); do
        /usr/bin/time -f '%e %U %S' -o "$out" "$@" >/dev/null 2>&1 </dev/null || true
        read -r wall user sys < <(tail -n 1 "$out")  # after any exit-status line
        local cpu_ms wall_ms
        cpu_ms=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%d", (u + s) * 1000 }')
        wall_ms=$(awk -v w="$wall" 'BEGIN { printf "%d", w * 1000 }')
        if [ -z "$best_cpu" ] || [ "$cpu_ms" -lt "$best_cpu" ]; then best_cpu=$cpu_ms; fi
        if [ -z "$best_wall" ] || [ "$wall_ms" -lt "$best_wall" ]; then best_wall=$wall_ms; fi
    done
    rm -f "$out"
    echo "$best_cpu $best_wall"
}

# The computation: with the call minus without it, CPU and wall.
compute_ms() {  # with-command... -- without-command...
    local with=() without=() seen=
    for a in "$@"; do
        if [ "$a" = "--" ]; then seen=1; continue; fi
        if [ -z "$seen" ]; then with+=("$a"); else without+=("$a"); fi
    done
    local wc ww oc ow
    read -r wc ww < <(best_ms "${with[@]}")
    read -r oc ow < <(best_ms "${without[@]}")
    echo $((wc - oc)) $((ww - ow))
}

command -v /usr/bin/time >/dev/null || need /usr/bin/time time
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
