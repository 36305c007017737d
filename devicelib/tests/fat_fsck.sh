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
le32() { od -An -tu4 -j "$2" -N4 "$1" | tr -d ' '; }

# One volume: the MBR's partition entry, then fsck.fat on the partition.
check_volume() {
  volumes=$((volumes + 1))
  local zone=$dir/$zimg part=$dir/$pimg
  if [ "$pimg" = - ]; then
    part=$dir/$id.part
    dd if="$zone" of="$part" bs=512 skip=$((offset + start)) count="$total" status=none || fail "cannot cut the partition out"
  fi
  local base=$((offset * 512))
  local first count
  first=$(le32 "$zone" $((base + 454))) count=$(le32 "$zone" $((base + 458)))
  [ "$first" = "$start" ] || fail "partition starts at $first, expected $start"
  [ "$count" = "$total" ] || fail "partition has $count sectors, expected $total"
  [ "$(od -An -tx1 -j $((base + 450)) -N1 "$zone" | tr -d ' ')" = 04 ] || fail "partition type is not 04"

  local out rc
  out=$(fsck.fat -n -v "$part" 2>&1); rc=$?
  [ $rc = 0 ] || { fail "fsck.fat exit $rc"; echo "$out"; return; }
  grep -Eq "^ *$clusters data clusters" <<<"$out" || fail "cluster count, expected $clusters: $(grep 'data clusters' <<<"$out")"
  grep -q "2 FATs, $bits bit entries" <<<"$out" || fail "FAT width, expected $bits: $(grep 'FATs' <<<"$out")"
  grep -q "(= $fatsectors sectors)" <<<"$out" || fail "FAT size, expected $fatsectors: $(grep 'per FAT' <<<"$out")"
  grep -Eq "^ *$start hidden sectors" <<<"$out" || fail "hidden sectors, expected $start: $(grep hidden <<<"$out")"
  grep -Eq "^ *$total sectors total" <<<"$out" || fail "total sectors, expected $total"
  listing=$(mdir -i "$zone@@$(((offset + start) * 512))" :: 2>&1) || fail "mdir: $listing"
}

# One file: listed under its long name, and read back byte for byte.
check_file() {
  files=$((files + 1))
  local v=${vol[$id]} out=$dir/out.bin
  grep -qF -- "$name" <<<"${listing_of[$id]}" || fail "mdir does not list \"$name\""
  rm -f "$out"
  mcopy -n -i "$dir/$v@@${at_of[$id]}" "::$name" "$out" 2>"$dir/mcopy.err" || { fail "mcopy \"$name\": $(cat "$dir/mcopy.err")"; return; }
  cmp -s "$out" "$dir/$host" || fail "\"$name\" comes back different"
}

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
done <"$dir/manifest.tsv"

echo "$volumes volumes, $files files checked, $failures failures"
[ $failures = 0 ] && [ $volumes -gt 0 ] || exit 1
# The images take a few hundred megabytes; they stay only when a check failed.
rm -f "$dir"/*.zone "$dir"/*.part "$dir"/*.host "$dir/out.bin"
