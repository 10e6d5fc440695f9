#!/usr/bin/env bash
# Measures the game in a real X window (Xvfb, software renderer) beside a bare SDL2 window built
# from tools/bare_window.c, in interleaved runs, and prints the medians:
#   first picture on a first start (fresh data dir) and on a later start, counted from exec;
#   memory (RSS) after 5 s in the lobby and at the table; CPU over 10 s idle in the lobby and
#   over 10 s while the human's turn ring runs at the table (every thread the game has had, as
#   it counts them itself); frames presented per second there.
# Usage: tools/measure.sh [path/to/mindi] [runs]      (default build/release/mindi, 3 runs)
# Needs xvfb and xauth (tools/setup-debian.sh installs them) and a C compiler with SDL2's headers.
set -euo pipefail

if [ "${1:-}" = "--inside" ]; then
  # Running under xvfb-run: $2 the game, $3 the bare window, $4 a scratch folder, $5 runs.
  bin=$2 bare=$3 tmp=$4 runs=$5
  export SDL_AUDIODRIVER=dummy
  unset SDL_VIDEODRIVER

  # CPU nanoseconds used so far by every thread of a process.
  cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%.0f", s}'; }
  rss_mib() { awk '/VmRSS/ {printf "%.1f", $2 / 1024}' /proc/"$1"/status; }
  # Waits up to $3 seconds for $4 (default 1) lines matching $2 in file $1.
  wait_for() {
    local i=0
    local n
    while true; do
      n=$(grep -c "$2" "$1" 2>/dev/null) || n=${n:-0}
      [ "${n:-0}" -ge "${4:-1}" ] && break
      sleep 0.01
      i=$((i + 1))
      if [ $i -gt $(($3 * 100)) ]; then return 1; fi
    done
    return 0
  }
  first_ms() { grep -m1 "First picture after" "$1" | sed 's/.*after \([0-9]*\) ms.*/\1/'; }
  # Starts a program with the launch time in its environment; prints its pid. A second's pause
  # first: the X server is still tidying up after the program before, which a start would time.
  launch() {
    local out=$1
    shift
    sleep 1
    (export MINDI_LAUNCH_NS=$(date +%s%N); exec "$@") >"$out" 2>&1 &
    echo $!
  }
  # Ends a run and waits until it is gone (it holds its data folder's lock until then).
  stop() {
    kill "$1" 2>/dev/null || true
    local i=0
    while [ -e /proc/"$1" ] && [ $i -lt 500 ]; do sleep 0.01; i=$((i + 1)); done
  }
  # CPU % of one core over $2 seconds.
  cpu_over() {
    local a b
    a=$(cpu_ns "$1")
    sleep "$2"
    b=$(cpu_ns "$1")
    awk -v a="$a" -v b="$b" -v s="$2" 'BEGIN {printf "%.2f", (b - a) / 1e9 / s * 100}'
  }
  # "count seconds cpu": frames presented so far, when, and the CPU seconds of every thread the
  # game has had (those gone included, which /proc's live threads miss), asked with SIGUSR1.
  frames() {
    local had
    had=$(grep -c "Frames presented" "$2") || had=0
    kill -USR1 "$1"
    wait_for "$2" "Frames presented" 3 $((had + 1)) || true
    grep "Frames presented" "$2" | tail -1 | awk '{print $3, $5, $8}'
  }
  # CPU % of one core between two frames() answers.
  cpu_between() { echo "$1 $2" | awk '{printf "%.2f", ($6 - $3) / ($5 - $2) * 100}'; }

  for run in $(seq 1 "$runs"); do
    # Each run reads its own logs: a line left by the run before would be taken for this one's.
    rm -f "$tmp"/*.log "$tmp"/*.out
    # The bare window.
    pid=$(launch "$tmp/bare.out" "$bare")
    wait_for "$tmp/bare.out" "First picture" 10
    echo "bare_first $(first_ms "$tmp/bare.out")"
    sleep 5
    echo "bare_rss $(rss_mib "$pid")"
    echo "bare_cpu $(cpu_over "$pid" 10)"
    stop "$pid"

    # The game on a first start, in the lobby.
    data="$tmp/data$run"
    rm -rf "$data"
    pid=$(launch "$tmp/game.out" "$bin" --data-dir "$data" --log "$tmp/lobby.log" --quiet)
    wait_for "$tmp/lobby.log" "First picture" 10
    echo "first_start $(first_ms "$tmp/lobby.log")"
    sleep 5
    echo "lobby_rss $(rss_mib "$pid")"
    f0=$(frames "$pid" "$tmp/lobby.log")
    sleep 10
    f1=$(frames "$pid" "$tmp/lobby.log")
    echo "lobby_cpu $(cpu_between "$f0" "$f1")"
    stop "$pid"

    # A later start with the same data.
    pid=$(launch "$tmp/game.out" "$bin" --data-dir "$data" --log "$tmp/later.log" --quiet)
    wait_for "$tmp/later.log" "First picture" 10
    echo "later_start $(first_ms "$tmp/later.log")"
    sleep 1
    stop "$pid"

    # At the table, from the moment the human's turn ring starts in a trick (the human's card
    # choice is logged as "select eligible cards"; a "your turn" at the draw comes before the deal).
    # The 10 s window ends before the 12 s turn timer runs out.
    pid=$(launch "$tmp/game.out" "$bin" --data-dir "$data" --log "$tmp/table.log" --quiet --scene OnlineGame --seed 3)
    if wait_for "$tmp/table.log" "select eligible cards" 40 1; then
      sleep 1
      f0=$(frames "$pid" "$tmp/table.log")
      sleep 4
      echo "table_rss $(rss_mib "$pid")"
      sleep 6
      f1=$(frames "$pid" "$tmp/table.log")
      echo "table_cpu $(cpu_between "$f0" "$f1")"
      echo "table_fps $(echo "$f0 $f1" | awk '{printf "%.1f", ($4 - $1) / ($5 - $2)}')"
    else
      echo "measure: the human's turn never came at the table" >&2
    fi
    stop "$pid"
  done
  exit 0
fi

cd "$(dirname "$0")/.."
bin=${1:-build/release/mindi}
runs=${2:-3}
[ -x "$bin" ] || { echo "measure: no game at $bin (build it first: tools/run.sh or cmake)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cc -O2 tools/bare_window.c $(pkg-config --cflags --libs sdl2) -o "$tmp/bare_window"
xvfb-run -a -s "-screen 0 1280x720x24" "$0" --inside "$(realpath "$bin")" "$tmp/bare_window" "$tmp" "$runs" >"$tmp/raw.txt"

median() { grep "^$1 " "$tmp/raw.txt" | awk '{print $2}' | sort -g | awk '{v[NR] = $1} END {if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.2f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
all() { grep "^$1 " "$tmp/raw.txt" | awk '{printf "%s%s", sep, $2; sep = " "}'; }
bare_first=$(median bare_first)
printf '%-44s %10s %12s   %s\n' "median of $runs runs (each run: all values)" "mindi" "bare SDL2" "target"
row() { printf '%-44s %10s %12s   %-18s (%s)\n' "$1" "$2" "$3" "$4" "$5"; }
limit=$(awk -v b="$bare_first" 'BEGIN {printf "%.0f", b * 1.5}')
row "first picture, first start (ms)" "$(median first_start)" "$bare_first" "<= $limit" "$(all first_start) | bare $(all bare_first)"
row "first picture, later start (ms)" "$(median later_start)" "" "<= $limit" "$(all later_start)"
row "memory after 5 s in the lobby (MiB)" "$(median lobby_rss)" "$(median bare_rss)" "<= 30" "$(all lobby_rss)"
row "memory at the table (MiB)" "$(median table_rss)" "" "<= 30" "$(all table_rss)"
row "CPU idle in the lobby, 10 s (%)" "$(median lobby_cpu)" "$(median bare_cpu)" "<= 0.2" "$(all lobby_cpu)"
row "CPU while the turn ring runs, 10 s (%)" "$(median table_cpu)" "" "<= 5" "$(all table_cpu)"
row "frames presented per second at the table" "$(median table_fps)" "" "" "$(all table_fps)"
