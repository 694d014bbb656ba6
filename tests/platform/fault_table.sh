#!/usr/bin/env bash
# Prints a table of what kelvo-convert does saving onto FAT32 (fusefat) and exFAT
# (exfat-fuse) images: per fault its message and exit status, the target before -> after and
# the stray temporaries left. Needs the super-user, /dev/fuse and a loop device.
#     KC=build/cli/kelvo-convert bash tests/platform/fault_table.sh
KC=$(realpath "${KC:-build/cli/kelvo-convert}")
W=$(mktemp -d /tmp/meas.XXXX)
mountcard() { # kind -> sets CARD, DRV, LOOP
  truncate -s 128M $W/img; rm -rf $W/card; mkdir -p $W/card
  if [ "$1" = FAT32 ]; then mkfs.fat -F 32 $W/img >/dev/null; fusefat -f -o rw+ $W/img $W/card >/dev/null 2>&1 & DRV=$!
  else mkfs.exfat $W/img >/dev/null; LOOP=$(losetup -f --show $W/img); mount.exfat-fuse -d $LOOP $W/card >/dev/null 2>&1 & DRV=$!; fi
  for i in $(seq 100); do [ "$(stat -f -c %T $W/card)" = fuseblk ] || [ "$(stat -f -c %t $W/card)" = 65735546 ] && break; sleep 0.05; done
  CARD=$W/card
}
umountcard() { umount $W/card 2>/dev/null || umount -l $W/card; wait $DRV 2>/dev/null; [ -n "$LOOP" ] && losetup -d $LOOP; LOOP=; }
remount() { local k=$1; umountcard; if [ $k = FAT32 ]; then fusefat -f -o rw+ $W/img $W/card >/dev/null 2>&1 & DRV=$!; else LOOP=$(losetup -f --show $W/img); mount.exfat-fuse -d $LOOP $W/card >/dev/null 2>&1 & DRV=$!; fi; sleep 0.5; }
state() { [ -e "$1" ] && { [ "$(cat "$1")" = "$(printf 'old\r')" ] && echo old || { cmp -s "$1" "$2" && echo new || echo "other($(stat -c %s "$1") B)"; }; } || echo none; }
strays() { ls -A $CARD | grep -c '^\.kelvo-'; }
printf 'a\n\nb\n' > $W/in.txt
head -c 30000000 /dev/urandom | base64 -w 76 > $W/big.txt
$KC -b -o $W/conv.out $W/big.txt
row() { printf '| %s | `%s` (exit %s) | %s → %s | %s |\n' "$1" "$3" "$4" "$5" "$6" "$7"; }
for K in FAT32 exFAT; do
  mountcard $K
  # new name
  cp $W/in.txt "$CARD/in.txt"
  out=$($KC -b -o $CARD/new.txt $W/in.txt 2>&1); rc=$?; row "$K new name" "" "$out" $rc none "$( [ -s $CARD/new.txt ] && echo new)" $(strays)
  rm -f $CARD/book.txt; printf 'old\r' > $CARD/book.txt
  out=$($KC -b -o $CARD/book.txt $W/in.txt 2>&1); rc=$?; row "$K existing name, no -f" "" "$out" $rc old "$(state $CARD/book.txt)" $(strays)
  out=$($KC -b -f -o $CARD/book.txt $W/in.txt 2>&1); rc=$?; row "$K existing name, -f" "" "$out" $rc old "$( [ "$(head -c1 $CARD/book.txt)" = a ] && echo new)" $(strays)
  out=$(cd $CARD && $KC -b in.txt 2>&1); rc=$?; row "$K \"[변환] in.txt\" (default name)" "" "$out" $rc none "$(ls $CARD | grep -c '변환') file(s)" $(strays)
  cp $W/in.txt "$CARD/소설.txt" 2>/dev/null
  out=$($KC -b -o "$CARD/[변환] 소설.txt" $W/in.txt 2>&1); rc=$?; row "$K \"[변환] 소설.txt\"" "" "$out" $rc none "$(ls $CARD | grep -c '소설') file(s)" $(strays)
  long=$(printf 'n%.0s' $(seq 256))
  $KC -b -o "$CARD/$long" $W/in.txt 2>$W/err; rc=$?; out=$(sed "s/$long/n×256/" $W/err); row "$K name of 256 characters" "" "$out" $rc none "$(ls $CARD | grep -c nnnn) file(s)" $(strays)
  for n in 'a:b.txt' 'a?b.txt' 'a*b.txt' 'a"b.txt' 'a<b.txt' 'a>b.txt' 'a|b.txt' 'dot.' 'space '; do
    out=$($KC -b -f -o "$CARD/$n" $W/in.txt 2>&1); rc=$?; row "$K name \"$n\"" "" "$out" $rc none "$(ls -A $CARD | grep -cF "${n%[. ]}") match(es)" $(strays)
  done
  # full card
  dd if=/dev/zero of=$CARD/fill bs=1M 2>/dev/null; truncate -s -200K $CARD/fill
  rm -f $CARD/book.txt; printf 'old\r' > $CARD/book.txt
  out=$($KC -b -f -o $CARD/book.txt $W/big.txt 2>&1); rc=$?; row "$K full card, -f over book.txt" "" "$out" $rc old "$(state $CARD/book.txt)" $(strays)
  out=$($KC -b -o $CARD/new2.txt $W/big.txt 2>&1); rc=$?; row "$K full card, new name" "" "$out" $rc none "$( [ -e $CARD/new2.txt ] && echo present || echo none)" $(strays)
  rm -f $CARD/fill
  # killed save (SIGKILL) then the next save
  rm -f $CARD/book.txt; printf 'old\r' > $CARD/book.txt
  $KC -b -f -o $CARD/book.txt $W/big.txt 2>/dev/null & p=$!; sleep 0.3; kill -9 $p; wait $p 2>/dev/null
  s1=$(strays); st=$(state $CARD/book.txt)
  $KC -b -f -o $CARD/other.txt $W/in.txt; row "$K kelvo-convert killed (SIGKILL) during -f save" "" "(killed)" 137 old "$st" "$s1 after the kill, $(strays) after the next save"
  # card pulled during a save
  for d in 0.05 0.4 1.2; do
    rm -f $CARD/book.txt; printf 'old\r' > $CARD/book.txt; remount $K
    $KC -b -f -o $CARD/book.txt $W/big.txt > $W/err 2>&1 & p=$!; sleep $d; kill -9 $DRV; wait $p; rc=$?
    out=$(cat $W/err); remount $K; s=$(strays)
    row "$K card pulled ${d}s into a -f save" "" "$out" $rc old "$(state $CARD/book.txt $W/conv.out)" "$s before the next save"
    $KC -b -o $CARD/x.txt $W/in.txt; s2=$(strays); rm -f $CARD/x.txt; echo "   (strays after the next save: $s2)"
  done
  umountcard
done
rm -rf $W
