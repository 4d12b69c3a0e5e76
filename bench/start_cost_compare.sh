#!/usr/bin/env bash
# start_cost_compare.sh [BUILD] [OTHER] [RUNS] [MODE] [SIZES] - what a start
# costs, from the program's start until the last name of the directory is
# on screen (End pressed as soon as the first shows) and it has quit: the
# CPU time it took (MODE cpu, user + system, the median of RUNS) or the
# instructions it ran (MODE instructions, under callgrind, one run each).
# wex of BUILD, wex of OTHER (another build, say of the commit before a
# change; "-" for none) and nnn take turns run by run, in one tmux pane of
# 120 x 40, in the directories of make_dirs.sh (1,000, 10,000 and 100,000
# files under $WEX_BENCH_ROOT, default /tmp/fmbench), with the default
# wex.ini and a cache folder of the benchmark's own that keeps what wex
# remembers of a directory between runs, as a user's does.
#
#   BUILD  build directory holding wex and wex.ini (default: build)
#   OTHER  another such build directory, or - (default: -)
#   RUNS   runs per program and size (default: 5; instructions: 1)
#   MODE   cpu or instructions (default: cpu)
#   SIZES  the directory sizes (default: "1000 10000 100000")
set -eu
build=${1:-build}
other=${2:--}
runs=${3:-5}
mode=${4:-cpu}
sizes=${5:-1000 10000 100000}
root=${WEX_BENCH_ROOT:-/tmp/fmbench}
shared=${WEX_SHARED_BENCH:-/work/shared/bench}
wex=$(realpath "$build/wex")
programs=(wex)
declare -A command
command[wex]=$wex
if [[ $other != - ]]; then
  programs+=(wex-other)
  command[wex-other]=$(realpath "$other/wex")
fi
programs+=(nnn)
command[nnn]=$(command -v nnn || true)
for p in "${programs[@]}"; do
  [[ -n ${command[$p]} && -x ${command[$p]} ]] || { echo "no program for $p" >&2; exit 2; }
done
case $mode in
  cpu) ;;
  instructions) command -v valgrind >/dev/null || { echo "valgrind is needed" >&2; exit 2; } ;;
  *) echo "MODE is cpu or instructions" >&2; exit 2 ;;
esac
bash "$shared/make_dirs.sh" "$root"

work=$(mktemp -d)
socket="start-cost-$$"
T() { tmux -L "$socket" "$@"; }
trap 'T kill-server >/dev/null 2>&1; rm -rf "$work"' EXIT
# The CPU time of a child, to the microsecond.
cat >"$work/cpu.py" <<'PY'
import resource, subprocess, sys
subprocess.run(sys.argv[2:])
usage = resource.getrusage(resource.RUSAGE_CHILDREN)
with open(sys.argv[1], "w") as out:
    out.write(f"{usage.ru_utime} {usage.ru_stime}\n")
PY
T -f /dev/null new-session -d -s bench -x 120 -y 40 "sleep 100000"
T set-option -g remain-on-exit on >/dev/null
export XDG_CACHE_HOME=$work/cache

# Waits until the pane shows text (at most 120 s).
wait_for() {
  for _ in $(seq 1 6000); do
    T capture-pane -p -t bench | grep -qF "$1" && return 0
    sleep 0.02
  done
  echo "never saw $1" >&2
  return 1
}

# One start of program in the directory of size files; prints its cost.
one_run() {  # program size
  local p=$1 size=$2 out=$work/out quit=q
  rm -f "$out" "$work/done"
  local run
  if [[ $mode == cpu ]]; then
    run="python3 '$work/cpu.py' '$out' '${command[$p]}'"
  else
    run="valgrind --tool=callgrind --callgrind-out-file='$out' '${command[$p]}'"
  fi
  T respawn-pane -k -t bench "cd '$root/d$size' && TERM=tmux-256color $run 2>/dev/null; touch '$work/done'; sleep 100000"
  wait_for f000001.txt
  T send-keys -t bench End
  wait_for "$(printf 'f%06d.txt' "$size")"
  T send-keys -t bench $quit
  for _ in $(seq 1 3000); do [[ -e $work/done ]] && break; sleep 0.02; done
  if [[ $mode == cpu ]]; then
    awk '{ printf "%.1f\n", ($1 + $2) * 1000 }' "$out"
  else
    grep '^summary:' "$out" | awk '{ print $2 }'
  fi
}

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

unit=$([[ $mode == cpu ]] && echo "CPU ms" || echo "instructions")
printf '%-8s %-10s %14s   (%s)\n' files program "median" "$unit, each run"
for size in $sizes; do
  # A first start of each fills what it remembers of the directory.
  for p in "${programs[@]}"; do [[ $mode == cpu ]] && one_run "$p" "$size" >/dev/null; done
  declare -A values=()
  for ((i = 0; i < runs; i++)); do
    for p in "${programs[@]}"; do values[$p]+="$(one_run "$p" "$size") "; done
  done
  for p in "${programs[@]}"; do
    printf '%-8s %-10s %14s   (%s)\n' "$size" "$p" "$(tr ' ' '\n' <<<"${values[$p]}" | grep . | median)" "${values[$p]% }"
  done
done
