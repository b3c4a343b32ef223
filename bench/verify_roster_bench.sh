#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A course's checking as a teacher runs it: 60 variants from a template, 60
# PDF reports of them (one per student of a roster), then the time of
# `verify --answers --roster --grades --feedback` over the 60 hand-ins, on the
# cores this process may use (`nproc`; run under `taskset -c 0,1` for two).
# Usage: bench/verify_roster_bench.sh [path/to/modalsynth-cli] [COUNT]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$root/build/bin/modalsynth-cli}
count=${2:-60}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export LC_ALL=C.UTF-8

cat > "$scratch/template.txt" <<'TEMPLATE'
[Data]
x1=1
f0=0.5
Ku=1..3 step 0.25
Kf=1
part=0.01
u0=8..25
[L1P]
a2=0.01
a1=0.15|0.2|0.25
[alfa]
alfa1=5
alfa2=15
alfastep=0.5
[Model]
factor=10
tfinite=5
TEMPLATE
"$cli" --template "$scratch/template.txt" --count "$count" --seed 36 --out "$scratch/variants" variants >/dev/null
"$cli" --csv "$scratch/answers.csv" answers "$scratch/variants" >/dev/null 2>&1
echo "Номер;ФИО;Группа;Вариант" > "$scratch/roster.csv"
mkdir "$scratch/hand-ins"
for file in "$scratch"/variants/variant-*.txt; do
    variant=$(basename "$file" .txt)
    variant=${variant#variant-}
    echo "s$variant;Студент $variant;АУ-21;$variant" >> "$scratch/roster.csv"
    "$cli" --params "$file" --pdf "$scratch/hand-ins/$variant.pdf" --student "Студент $variant" --group АУ-21 \
        report >/dev/null 2>&1 &
    while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do wait -n; done
done
wait

# Real time, and the CPU time of verify and every process it started (the
# workers and poppler's tools): on a machine shared with other work the real
# time stretches, the CPU time divided by the cores is what an idle one takes.
TIMEFORMAT='%R %U %S'
status=0
{ time "$cli" verify --answers "$scratch/answers.csv" --roster "$scratch/roster.csv" --grades "$scratch/moodle.csv" \
    --feedback "$scratch/feedback" "$scratch"/hand-ins/*.pdf >"$scratch/out.csv" 2>"$scratch/err.txt" || status=$?; } \
    2>"$scratch/time.txt"
read -r real user system <"$scratch/time.txt"
matched=$(grep -c ';совпадает;' "$scratch/out.csv" || true)
cores=$(nproc)
printf 'verify --answers --roster: %d PDF hand-ins on %d cores: %.1f s real, %.1f s CPU (%.1f s CPU / %d cores); status %d, %d matching\n' \
    "$count" "$cores" "$real" "$(echo "$user + $system" | bc)" "$(echo "($user + $system) / $cores" | bc -l)" "$cores" \
    "$status" "$matched"
uptime
