#!/usr/bin/env bash
# Times vardex-lda-mpi against vardex-cli lda on one machine.
#   bench/lda_mpi/run_bench.sh BUILD CORPUS.vdlda [K] [ITERS]
# For P = 1, 2, 4, 8 processes (one thread each, --oversubscribe) and for
# lda on 1, 2, 4, 8 threads: seconds per full sweep, peak memory per process
# and (MPI) the bytes the processes sent per sweep. lda's sweep time is the
# difference of a run of ITERS sweeps and a run of none, over ITERS (both
# load the corpus and run the warm start); vardex-lda-mpi measures its own.
# The matrices of every run are compared with those of lda on 1 thread.
set -euo pipefail
build=$1 corpus=$2 K=${3:-100} iters=${4:-4}
base=${corpus%.vdlda}
cli=$build/bin/vardex-cli mpi=$build/bin/vardex-lda-mpi
common=(--topics "$K" --savestep 0 --seed 5)
seconds() { local t0 t1; t0=$(date +%s.%N); "$@" >/dev/null; t1=$(date +%s.%N); echo "$t1 - $t0" | bc; }
echo "corpus $corpus, K=$K, $iters sweeps; load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "| run | s per sweep | peak memory per process (MB) | bytes sent per sweep (all processes) | same matrices as lda on 1 thread |"
echo "|---|---|---|---|---|"
ref_phi=$(mktemp) ref_theta=$(mktemp)
for t in 1 2 4 8; do
  t0=$(seconds "$cli" lda "$corpus" "${common[@]}" --iters 0 --threads "$t")
  log=$(mktemp)
  /usr/bin/time -f "%e %M" -o "$log" "$cli" lda "$corpus" "${common[@]}" --iters "$iters" --threads "$t" >/dev/null
  read -r tN rss <"$log"
  per=$(echo "scale=3; ($tN - $t0) / $iters" | bc)
  if [[ $t == 1 ]]; then cp "${base}_phi.bin" "$ref_phi"; cp "${base}_theta.bin" "$ref_theta"; fi
  same=$(cmp -s "${base}_phi.bin" "$ref_phi" && cmp -s "${base}_theta.bin" "$ref_theta" && echo yes || echo NO)
  echo "| lda, $t threads | $per | $((rss / 1024)) | - | $same |"
  rm -f "$log"
done
for P in 1 2 4 8; do
  out=$(mpirun --allow-run-as-root --oversubscribe -np "$P" "$mpi" "$corpus" "${common[@]}" --iters "$iters" --threads 1)
  per=$(sed -n 's/.*sweeps: [0-9]*, \([0-9.]*\) s per sweep.*/\1/p' <<<"$out")
  bytes=$(sed -n 's/.*), \([0-9]*\) bytes sent per sweep.*/\1/p' <<<"$out")
  peaks=$(sed -n 's/^Process \([0-9]*\): .*peak memory \([0-9.]*\) MB/\2/p' <<<"$out" | paste -sd/)
  same=$(cmp -s "${base}_phi.bin" "$ref_phi" && cmp -s "${base}_theta.bin" "$ref_theta" && echo yes || echo NO)
  echo "| mpirun -np $P | $per | $peaks | $bytes | $same |"
done
rm -f "$ref_phi" "$ref_theta"
