#!/usr/bin/env bash
# Checks the FAT volumes written by the layout with independent tools: the test program
# writes zone images under Wine (FatImages.*), then fsck.fat, mdir and mcopy read them.
#
#   fat_fsck.sh TEST-EXE IMAGE-DIR WINE-RUN PREFIX [GTEST-FILTER]
# A volume whose partition image is "-" is cut out of its zone image here (the device
# tests export whole zones, as `qvsim export` does).
set -u
exe=$1 dir=$2 winerun=$3 prefix=$4 filter=${5:-FatImages.*}

rm -rf "$dir" && mkdir -p "$dir" || exit 1
QV_FAT_IMAGE_DIR="Z:$dir" "$winerun" --prefix "$prefix" "$exe" --gtest_filter="$filter" --gtest_color=no \
  >"$dir/writer.log" 2>&1 || { cat "$dir/writer.log"; echo "FAIL: the image writer failed"; exit 1; }
[ -s "$dir/manifest.tsv" ] || { cat "$dir/writer.log"; echo "FAIL: no manifest"; exit 1; }

failures=0 volumes=0 files=0
fail() { echo "FAIL $id: $*"; failures=$((failures + 1)); }
# The checks below run for some five hundred volumes and files: every host process they
# start costs a good part of a second on a loaded machine, so text is matched in the shell.
# Whether a line of $out starts with the extended regular expression $1.
line_starts() {
  local re=$'\n'$1
  [[ $'\n'$out =~ $re ]]
}
# The lines of $out that hold $1, for a failure's message.
lines_with() { grep -F -- "$1" <<<"$out"; }

# One volume: the MBR's partition entry, then fsck.fat on the partition.
check_volume() {
  volumes=$((volumes + 1))
  local zone=$dir/$zimg part=$dir/$pimg
  if [ "$pimg" = - ]; then
    part=$dir/$id.part
    dd if="$zone" of="$part" bs=512 skip=$((offset + start)) count="$total" status=none || fail "cannot cut the partition out"
  fi
  # The entry's type at byte 450 of the MBR, its first sector at 454 and its size at 458 (little-endian).
  local b first count
  read -ra b < <(od -An -tx1 -v -j $((offset * 512 + 450)) -N12 "$zone")
  first=$((16#${b[7]:-0}${b[6]:-0}${b[5]:-0}${b[4]:-0})) count=$((16#${b[11]:-0}${b[10]:-0}${b[9]:-0}${b[8]:-0}))
  [ "$first" = "$start" ] || fail "partition starts at $first, expected $start"
  [ "$count" = "$total" ] || fail "partition has $count sectors, expected $total"
  [ "${b[0]:-}" = 04 ] || fail "partition type is not 04"

  local out rc
  out=$(fsck.fat -n -v "$part" 2>&1); rc=$?
  [ $rc = 0 ] || { fail "fsck.fat exit $rc"; echo "$out"; return; }
  line_starts " *$clusters data clusters" || fail "cluster count, expected $clusters: $(lines_with 'data clusters')"
  [[ $out == *"2 FATs, $bits bit entries"* ]] || fail "FAT width, expected $bits: $(lines_with 'FATs')"
  [[ $out == *"(= $fatsectors sectors)"* ]] || fail "FAT size, expected $fatsectors: $(lines_with 'per FAT')"
  line_starts " *$start hidden sectors" || fail "hidden sectors, expected $start: $(lines_with hidden)"
  line_starts " *$total sectors total" || fail "total sectors, expected $total"
  listing=$(mdir -i "$zone@@$(((offset + start) * 512))" :: 2>&1) || fail "mdir: $listing"
}

# One file: listed under its long name, and read back byte for byte (into a file of its
# own, so that nothing of an earlier file can pass for it).
check_file() {
  files=$((files + 1))
  local v=${vol[$id]} out=$dir/out.$worker.$files.bin
  [[ ${listing_of[$id]} == *"$name"* ]] || fail "mdir does not list \"$name\""
  mcopy -n -i "$dir/$v@@${at_of[$id]}" "::$name" "$out" 2>"$dir/mcopy.$worker.err" || { fail "mcopy \"$name\": $(<"$dir/mcopy.$worker.err")"; return; }
  cmp -s "$out" "$dir/$host" || fail "\"$name\" comes back different"
}

# The lines of the manifest that worker $1 of $workers checks: every volume in turn goes to
# the next worker, with its files.
share() {
    awk -F '\t' -v n="$workers" -v k="$1" '$1 == "volume" { w[$2] = v++ % n } w[$2] == k' "$dir/manifest.tsv"
}

# A worker checks its share and writes its counts to $dir/counts.$worker.
check_share() {
    declare -A vol listing_of at_of
    while IFS=$'\t' read -r kind id a b c d e f g h; do
      case $kind in
        volume)
          zimg=$a pimg=$b offset=$c start=$d total=$e clusters=$f bits=$g fatsectors=$h listing=
          check_volume
          vol[$id]=$zimg listing_of[$id]=$listing at_of[$id]=$(((offset + start) * 512))
          ;;
        file)
          name=$a host=$b
          check_file
          ;;
      esac
    done < <(share "$worker")
    echo "$volumes $files $failures" >"$dir/counts.$worker"
}

# Each check starts a few host processes, one after the other: four workers side by side
# take a quarter of the time, which counts most on a machine busy with the other tests.
workers=4
for ((worker = 0; worker < workers; worker++)); do
    check_share &
done
wait
for ((worker = 0; worker < workers; worker++)); do
    read -r v f x <"$dir/counts.$worker" || { echo "FAIL: worker $worker did not finish"; x=1 v=0 f=0; }
    volumes=$((volumes + v)) files=$((files + f)) failures=$((failures + x))
done

echo "$volumes volumes, $files files checked, $failures failures"
[ $failures = 0 ] && [ $volumes -gt 0 ] || exit 1
# The images take a few hundred megabytes; they stay only when a check failed.
rm -f "$dir"/*.zone "$dir"/*.part "$dir"/*.host "$dir"/out.*.bin "$dir"/counts.* "$dir"/mcopy.*.err
