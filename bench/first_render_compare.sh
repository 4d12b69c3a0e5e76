#!/usr/bin/env bash
# first_render_compare.sh [BUILD] [RUNS] [ROUNDS] [HARNESS] [OTHER] - wex against nnn
# and mc: time from start until the first file name is on screen, and until
# the last one is (End pressed as soon as the first shows), in directories
# of 1,000, 10,000 and 100,000 files, all in one tmux pane of 120 x 40.
#
#   BUILD   the build directory holding wex and its wex.ini (default: build)
#   RUNS    measured runs per program and size in each round (default: 5)
#   ROUNDS  how many times the programs take turns at each size (default: 1);
#           the speed of a shared machine drifts, and taking turns keeps the
#           programs' figures comparable. The table shows the median of the
#           rounds' medians.
#   HARNESS what times a run (default: shared):
#           shared  the shared first_render.sh: each look at the screen is a
#                   tmux client of its own, started one after another;
#           control first_render_control.py beside this script: one tmux
#                   control-mode client makes every look, well under a ms
#                   apart, starts the program and sends the keys.
#   OTHER   another build directory with wex and wex.ini (say, of the
#           commit before a change), measured as "wex-other" in the same
#           rounds, taking its turn right after wex.
#
# wex runs with the default wex.ini, twice: "wex" keeps one HOME for the
# warm-up and the measured runs, so it starts with what the warm-up
# remembered of the directory (the stored-attribute memory in ~/.cache/wex);
# "wex-new" gets a fresh HOME for every run, as on the first visit of a
# directory. nnn as installed; mc with -u (no subshell: its start-up then
# does not include starting a shell). "floor" is a shell that writes the
# first name at once and waits: the earliest any program can be seen in the
# harness, timed to the first name only. nnn and mc (and python3 for the
# control harness) are installed with apt-get when missing (as root). The
# directories are made by make_dirs.sh under $WEX_BENCH_ROOT (default
# /tmp/fmbench); the shared scripts are found in $WEX_SHARED_BENCH (default
# /work/shared/bench).
# Output: the RESULT lines of the harness, a table of medians in ms, and
# for each size how often and by how much wex came before nnn, round by
# round.
set -eu
build=${1:-build}
runs=${2:-5}
rounds=${3:-1}
harness=${4:-shared}
other_build=${5:-}
root=${WEX_BENCH_ROOT:-/tmp/fmbench}
shared=${WEX_SHARED_BENCH:-/work/shared/bench}
wex=$(realpath "$build/wex")
[[ -x $wex && -f $(dirname "$wex")/wex.ini ]] || { echo "no wex with wex.ini in $build" >&2; exit 2; }
labels=(wex wex-new)
if [[ -n $other_build ]]; then
  other_wex=$(realpath "$other_build/wex")
  [[ -x $other_wex && -f $(dirname "$other_wex")/wex.ini ]] || { echo "no wex with wex.ini in $other_build" >&2; exit 2; }
  labels+=(wex-other)
fi
labels+=(nnn mc floor)

case $harness in
  shared) timer=(bash "$shared/first_render.sh") ;;
  control) timer=(python3 "$(dirname "$(realpath "$0")")/first_render_control.py") ;;
  *) echo "no harness $harness: shared or control" >&2; exit 2 ;;
esac

missing=()
needed=(nnn mc)
[[ $harness == control ]] && needed+=(python3 tmux)
for program in "${needed[@]}"; do command -v "$program" >/dev/null || missing+=("$program"); done
if ((${#missing[@]} > 0)); then
  [[ $(id -u) == 0 ]] || { echo "install ${missing[*]} first (or run as root)" >&2; exit 2; }
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi
bash "$shared/make_dirs.sh" "$root"

results=$(mktemp)
trap 'rm -f "$results"' EXIT
measure() {  # label size quit-keys fresh-home(0/1) command...
  local label=$1 size=$2 quit=$3 fresh=() last=()
  (($4)) && fresh=(-F)
  shift 4
  [[ $label == floor ]] || last=(-k End -M "$(printf 'f%06d.txt' "$size")")
  "${timer[@]}" -n "$runs" -w 1 "${fresh[@]}" -d "$root/d$size" -m f000001.txt \
    "${last[@]}" -q "$quit" -l "$label/$size" -- "$@" | awk -v r="$round" '{ print $0, "round=" r }' |
    tee -a "$results"
}
for size in 1000 10000 100000; do
  for ((round = 1; round <= rounds; round++)); do
    measure wex "$size" q 0 "$wex"
    measure wex-new "$size" q 1 "$wex"
    [[ -z $other_build ]] || measure wex-other "$size" q 0 "$other_wex"
    measure nnn "$size" q 0 nnn
    measure mc "$size" F10 0 mc -u
    measure floor "$size" "q Enter" 0 sh -c 'echo f000001.txt; read line'
  done
done

rounds_of() {  # label size measure: each round and its median, by round
  awk -v l="$1/$2" -v m="$3" '$2 == l && $3 == m { sub("median=", "", $4); sub("round=", "", $NF); print $NF, $4 }' \
    "$results" | sort -k1,1
}
median_of() {  # the median of the numbers on standard input
  sort -g | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}
median() {  # label size measure: the median of the rounds' medians
  rounds_of "$@" | cut -d' ' -f2 | median_of
}
echo
printf '%-8s %-7s %12s %12s %12s\n' files program "first (ms)" "last (ms)" "End (ms)"
for size in 1000 10000 100000; do
  for label in "${labels[@]}"; do
    printf '%-8s %-7s %12s %12s %12s\n' "$size" "$label" "$(median $label $size first)" \
      "$(median $label $size second)" "$(median $label $size keys)"
  done
done

# Round by round, wex and nnn ran one after the other: how often wex showed
# its first name sooner, and by how much, which the drift of a shared
# machine from round to round does not blur. A round where either failed
# has no pair.
echo
for size in 1000 10000 100000; do
  differences=$(join <(rounds_of wex "$size" first) <(rounds_of nnn "$size" first) | awk '{ print $2 - $3 }')
  [[ -n $differences ]] || continue
  awk -v size="$size" -v med="$(median_of <<<"$differences")" '
    { sum += $1; below += ($1 < 0) }
    END { printf "%-8s wex before nnn in %d of %d rounds; wex - nnn: median %+.2f ms, mean %+.2f ms\n",
            size, below, NR, med, sum / NR }' <<<"$differences"
done
