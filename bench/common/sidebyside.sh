# The side-by-side scripts' timing, sourced with $work set to a scratch
# folder: measure CMD... prints "cpu_seconds peak_kib" of one run (CPU, as
# the machine may be shared); run_pair NAME ANCHOR_NAME runs the commands in
# the arrays OURS and ANCHOR in turn, ROUNDS times (default 3), and prints
# both medians and their ratios.
measure() {
  /usr/bin/time -f '%U %S %M' -o "$work/t" "$@" >/dev/null
  awk '{printf "%.3f %d\n", $1 + $2, $3}' "$work/t"
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

run_pair() {
  local name=$1 anchor=$2
  : >"$work/ours"
  : >"$work/theirs"
  for _ in $(seq "${ROUNDS:-3}"); do
    measure "${OURS[@]}" >>"$work/ours"
    measure "${ANCHOR[@]}" >>"$work/theirs"
  done
  local ot om at am
  ot=$(cut -d' ' -f1 "$work/ours" | median); om=$(cut -d' ' -f2 "$work/ours" | median)
  at=$(cut -d' ' -f1 "$work/theirs" | median); am=$(cut -d' ' -f2 "$work/theirs" | median)
  awk -v n="$name" -v a="$anchor" -v ot="$ot" -v om="$om" -v at="$at" -v am="$am" 'BEGIN {
    printf "%s: ours %.2f s CPU, %.0f MiB peak; %s %.2f s CPU, %.0f MiB peak; time ratio %.2f, memory ratio %.2f\n",
      n, ot, om / 1024, a, at, am / 1024, ot / at, om / am }'
}
