#!/usr/bin/env bash
# The README's Slurm job array on a real one-node cluster on this machine: munged, slurmctld and
# slurmd with a private configuration (their own sockets, ports, state and logs), the array
# submitted over a small library, one running task requeued (Slurm kills it and runs it again).
# Every input must come out once, complete, with no temporaries left, and the shards' reports
# together must record every input as rendered. The daemons this starts are stopped at the end.
#   tests/cluster/slurm.sh RENDER DEMO_VOICE
set -euo pipefail
render=$1 voice=$2
for tool in munged slurmctld slurmd sbatch squeue scontrol ffprobe; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup.sh installs it)"; exit 1; }
done

work=$(mktemp -d /tmp/ziv-olma-cluster.XXXXXX)
chmod 755 "$work"
munge_pid="" ctld_pid="" slurmd_pid="" job=""
stop() {
  # Whatever was started here goes, whatever happened: the array, its steps, the daemons.
  if [ -n "$job" ]; then
    scancel "$job" 2>/dev/null || true
    for _ in $(seq 50); do [ -z "$(squeue -h -j "$job" 2>/dev/null)" ] && break; sleep 0.2; done
  fi
  for step in $(pgrep -x slurmstepd 2>/dev/null); do
    grep -qs "$work" "/proc/$step/environ" 2>/dev/null && kill -9 "$step" 2>/dev/null || true
  done
  [ -n "$slurmd_pid" ] && kill "$slurmd_pid" 2>/dev/null || true
  [ -n "$ctld_pid" ] && kill "$ctld_pid" 2>/dev/null || true
  [ -n "$munge_pid" ] && kill "$munge_pid" 2>/dev/null || true
  sleep 1
  for pid in $slurmd_pid $ctld_pid $munge_pid; do kill -9 "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap stop EXIT
fail() { echo "FAIL: $*"; for log in "$work"/*.log; do echo "--- $log"; tail -n 20 "$log"; done; exit 1; }

# munge: its own key, socket and files.
mkdir -p "$work/munge"
chmod 700 "$work/munge"
dd if=/dev/urandom of="$work/munge/munge.key" bs=1024 count=1 status=none
chmod 400 "$work/munge/munge.key"
munged --force --socket="$work/munge/socket" --key-file="$work/munge/munge.key" --pid-file="$work/munge/munged.pid" \
  --log-file="$work/munged.log" --seed-file="$work/munge/seed"
for _ in $(seq 50); do [ -s "$work/munge/munged.pid" ] && break; sleep 0.1; done
munge_pid=$(cat "$work/munge/munged.pid")

# Slurm: one node (this machine), ports of its own, state and spool in the work folder.
node=$(hostname -s)
cpus=$(nproc)
port=$(( 20000 + RANDOM % 20000 ))
mkdir -p "$work/state" "$work/spool"
cat > "$work/slurm.conf" <<EOF
ClusterName=olmatest
SlurmctldHost=$node(127.0.0.1)
SlurmctldPort=$port
SlurmdPort=$(( port + 1 ))
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$work/munge/socket
CredType=cred/munge
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
MpiDefault=none
ReturnToService=2
SlurmctldTimeout=30
SlurmdTimeout=30
NodeName=$node NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=olma Nodes=$node Default=YES MaxTime=INFINITE State=UP
EOF
export SLURM_CONF="$work/slurm.conf"
slurmctld -i -f "$SLURM_CONF" || fail "slurmctld did not start"
for _ in $(seq 100); do [ -s "$work/slurmctld.pid" ] && break; sleep 0.1; done
ctld_pid=$(cat "$work/slurmctld.pid" 2>/dev/null) || fail "slurmctld wrote no pid"
slurmd -f "$SLURM_CONF" || fail "slurmd did not start"
for _ in $(seq 100); do [ -s "$work/slurmd.pid" ] && break; sleep 0.1; done
slurmd_pid=$(cat "$work/slurmd.pid" 2>/dev/null) || fail "slurmd wrote no pid"
for _ in $(seq 300); do
  state=$(sinfo -h -N -o '%T' 2>/dev/null | head -n 1)
  [ "$state" = idle ] && break
  sleep 0.2
done
[ "$state" = idle ] || fail "the node never became idle (state: ${state:-none})"

# A small library in a tree, and the README's array (4 tasks) over it.
mkdir -p "$work/data/episodes/a" "$work/data/episodes/b"
inputs=0
for i in $(seq 1 12); do
  folder=$([ $((i % 2)) -eq 0 ] && echo a || echo b)
  (cd "$work/data/episodes/$folder" && "$voice" "ep$i.wav" $(( 2 + i % 5 )) >/dev/null)
  inputs=$((inputs + 1))
done
# One long episode, so that a task is surely mid-file when it is requeued (the short ones take
# milliseconds on a fast machine).
(cd "$work/data/episodes/a" && "$voice" long.wav 600 48000 1 >/dev/null)
inputs=$((inputs + 1))
cat > "$work/render.sh" <<EOF
#!/bin/bash
#SBATCH --array=1-4
#SBATCH --output=$work/task-%a-%j.log
"$render" $work/data/episodes --recursive --out-dir $work/data/done \\
    --shard "\$SLURM_ARRAY_TASK_ID/\$SLURM_ARRAY_TASK_COUNT" --report "$work/data/report-\$SLURM_ARRAY_TASK_ID.jsonl" \\
    --jobs 1 --block 64 --set air=70
EOF
job=$(cd "$work" && sbatch --parsable "$work/render.sh") || fail "sbatch refused the array"

# A task requeued while it renders: the renderer writing the long episode is frozen mid-file (so
# no machine is too fast to catch it), then its task is requeued; Slurm ends it (SIGCONT, SIGTERM)
# and runs it again from the start.
requeued="" renderer=""
for _ in $(seq 3000); do
  for pid in $(pgrep -f "$work/data/episodes" 2>/dev/null); do
    [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = ziv-olma-render ] || continue
    if ls -l "/proc/$pid/fd" 2>/dev/null | grep -q '\.long\.wav\..*\.part'; then
      renderer=$pid
      break 2
    fi
  done
  sleep 0.01
done
[ -n "$renderer" ] || fail "no task was seen rendering the long episode"
kill -STOP "$renderer"
requeued=$(tr '\0' '\n' < "/proc/$renderer/environ" | sed -n 's/^SLURM_JOB_ID=//p')
[ -n "$requeued" ] || fail "the renderer $renderer has no Slurm job"
scontrol requeue "$requeued" || fail "task $requeued cannot be requeued"
# Slurm holds a requeued job back for two minutes; the test lets it start at once.
for _ in $(seq 50); do
  [ "$(squeue -h -j "$requeued" -o '%T' 2>/dev/null)" = PENDING ] && break
  sleep 0.1
done
scontrol update jobid="$requeued" StartTime=now || fail "the requeued task cannot be let start"
for _ in $(seq 1200); do
  [ -z "$(squeue -h -j "$job" 2>/dev/null)" ] && break
  sleep 0.25
done
[ -z "$(squeue -h -j "$job" 2>/dev/null)" ] || fail "the array did not finish in 5 minutes"

# Every input once, complete; no temporaries; the reports together record every input rendered.
outputs=$(find "$work/data/done" -name '*.wav' | wc -l)
[ "$outputs" -eq "$inputs" ] || fail "$outputs outputs for $inputs inputs"
leftovers=$(find "$work/data" -name '*.part' | wc -l)
[ "$leftovers" -eq 0 ] || fail "$leftovers temporaries left"
while read -r input; do
  rel=${input#"$work/data/episodes/"}
  out="$work/data/done/$rel"
  [ -f "$out" ] || fail "no output for $rel"
  want=$(ffprobe -v error -show_entries stream=duration_ts -of csv=p=0 "$input")
  got=$(ffprobe -v error -show_entries stream=duration_ts -of csv=p=0 "$out")
  [ "$want" = "$got" ] || fail "$rel: $got samples out of $want"
done < <(find "$work/data/episodes" -name '*.wav')
# (The requeued task's second run finds what its first run finished and records it as skipped.)
rendered=$(cat "$work"/data/report-*.jsonl | grep -c '"status":"rendered"' || true)
distinct=$(cat "$work"/data/report-*.jsonl | grep -E '"status":"(rendered|skipped)"' | sed 's/.*"input":"\([^"]*\)".*/\1/' | sort -u | wc -l)
failed=$(cat "$work"/data/report-*.jsonl | grep -c '"status":"failed"' || true)
[ "$distinct" -eq "$inputs" ] || fail "the reports record $distinct of $inputs inputs"
[ "$rendered" -le "$inputs" ] || fail "the reports record $rendered renders for $inputs inputs"
[ "$failed" -eq 0 ] || fail "the reports record $failed failures"
echo "cluster: $inputs inputs through a 4-task array with task $requeued requeued while running: all complete, no temporaries, reports complete"
