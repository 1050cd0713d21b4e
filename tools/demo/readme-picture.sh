#!/usr/bin/env bash
# Composes the README picture from a `make demo` run: the whole three-monitor
# desktop with the original indicator and its copies marked, and below it the
# primary taskbar's indicator and an overlay on a secondary taskbar, enlarged
# side by side, before and after a click on the copy.
#
#   readme-picture.sh DEMO_OUT   (reads screenshot.png, after-click.png and
#                                 places.txt there; writes readme.png)
set -euo pipefail
out=$1
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
bold=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
mark='#FFD400'
zoom=4
# Every enlarged cut is this big on screen, centred on what it shows.
cut_w=96
cut_h=48
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# "name left top right bottom" lines, screen pixels.
place() { tr -d '\r' <"$out/places.txt" | awk -v n="$1" '$1 == n { print $2, $3, $4, $5 }'; }
read -r il it ir ib <<<"$(place indicator)"
read -r ol ot or ob <<<"$(place overlay1)"
[ -n "${ib:-}" ] && [ -n "${ob:-}" ] || { echo "readme-picture: $out/places.txt lacks the indicator or an overlay" >&2; exit 1; }
read -r width height <<<"$(identify -format '%w %h' "$out/screenshot.png")"

# The cut's left/top edge: centred on a rectangle, kept inside the desktop.
edge() {
  local low=$1 high=$2 size=$3 limit=$4
  local at=$(( (low + high - size) / 2 ))
  [ $at -lt 0 ] && at=0
  [ $((at + size)) -gt "$limit" ] && at=$((limit - size))
  echo $at
}
ix=$(edge "$il" "$ir" $cut_w "$width"); iy=$(edge "$it" "$ib" $cut_h "$height")
ox=$(edge "$ol" "$or" $cut_w "$width"); oy=$(edge "$ot" "$ob" $cut_h "$height")

cut() {  # picture x y -> enlarged cut with a thin frame
  convert "$1" -crop ${cut_w}x${cut_h}+$2+$3 +repage -filter point -resize $((zoom * 100))% \
    -bordercolor '#404040' -border 2 PNG24:-
}
text() {  # width pointsize font text
  convert -background white -fill '#202020' -font "$3" -pointsize "$2" -size "$1"x caption:"$4" PNG24:-
}
gap() { convert -size "$1"x"$2" xc:white PNG24:-; }

# The desktop with the original and every copy marked.
draw=(-fill none -stroke "$mark" -strokewidth 3 -draw "rectangle $((il - 3)),$((it - 3)) $((ir + 2)),$((ib - 1))")
labels=(-stroke none -fill "$mark" -font "$bold" -pointsize 20 -annotate +$((il - 70))+$((it - 10)) "original")
for n in 1 2 3; do
  read -r l t r b <<<"$(place overlay$n)"
  [ -n "${b:-}" ] || continue
  draw+=(-draw "rectangle $((l - 3)),$((t - 3)) $((r + 2)),$((b + 2))")
  if [ $((l - 70)) -gt $((width - 200)) ]; then
    labels+=(-annotate +$((l - 66))+$((t + 8)) "copy")
  else
    labels+=(-annotate +$((l - 10))+$((t - 10)) "copy")
  fi
done
convert "$out/screenshot.png" "${draw[@]}" "${labels[@]}" "$tmp/desktop.png"

column=420
cell=$((cut_w * zoom + 4))
text $column 26 "$bold" "Before a click" >"$tmp/before.png"
text $column 26 "$bold" "After a click on the copy: the next layout, on the original and on every copy" >"$tmp/after.png"
text $cell 22 "$font" "Windows' own indicator on the primary taskbar (monitor 1)" >"$tmp/head1.png"
text $cell 22 "$font" "Vornik.Kestrola's copy on a secondary taskbar (monitor 2)" >"$tmp/head2.png"
cut "$out/screenshot.png" $ix $iy >"$tmp/b1.png"
cut "$out/screenshot.png" $ox $oy >"$tmp/b2.png"
cut "$out/after-click.png" $ix $iy >"$tmp/a1.png"
cut "$out/after-click.png" $ox $oy >"$tmp/a2.png"
gap 40 10 >"$tmp/g.png"
row() {  # label first second
  convert "$1" "$tmp/g.png" "$2" "$tmp/g.png" "$tmp/g.png" "$3" -background white -gravity north +append PNG24:-
}
gap $column 10 >"$tmp/blank.png"
row "$tmp/blank.png" "$tmp/head1.png" "$tmp/head2.png" >"$tmp/r0.png"
row "$tmp/before.png" "$tmp/b1.png" "$tmp/b2.png" >"$tmp/r1.png"
row "$tmp/after.png" "$tmp/a1.png" "$tmp/a2.png" >"$tmp/r2.png"
convert "$tmp/r0.png" "$tmp/r1.png" "$tmp/g.png" "$tmp/r2.png" -background white -gravity west -append \
  "$tmp/detail.png"
convert "$tmp/desktop.png" "$tmp/g.png" "$tmp/g.png" "$tmp/detail.png" -background white -gravity center -append \
  -bordercolor white -border 16 -strip PNG24:"$out/readme.png"
