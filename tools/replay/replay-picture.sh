#!/usr/bin/env bash
# Composes the replay's picture from its screenshot: every monitor outlined
# and named, every taskbar outlined and labelled, each overlay marked; the
# desktop shrunk to a readable width; below it the primary taskbar's
# indicator and each overlay, enlarged side by side.
#
#   replay-picture.sh OUT   (reads screenshot.png and places.txt there, lines
#                            "KIND NAME LEFT TOP RIGHT BOTTOM" in Windows
#                            coordinates; writes picture.png)
set -euo pipefail
out=$1
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
bold=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
zoom=4
margin=8
widest=1600
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

places=$(tr -d '\r' <"$out/places.txt" | awk 'NF == 6 && $3 ~ /^-?[0-9]+$/ && $4 ~ /^-?[0-9]+$/ &&
  $5 ~ /^-?[0-9]+$/ && $6 ~ /^-?[0-9]+$/')
[ -n "$places" ] || { echo "replay-picture: $out/places.txt names no place" >&2; exit 1; }
# The X screen starts at the top-left corner of the whole desktop.
read -r x0 y0 < <(awk '$1 == "monitor" { if (!n++ || $3 < l) l = $3; if (n == 1 || $4 < t) t = $4 }
  END { print (n ? l : 0), (n ? t : 0) }' <<<"$places")
read -r width height <<<"$(identify -format '%w %h' "$out/screenshot.png")"

draw=(-fill none -strokewidth 3)
labels=(-stroke none -font "$bold" -pointsize 22)
cuts=()
n=0
while read -r kind name l t r b; do
  l=$((l - x0)) t=$((t - y0)) r=$((r - x0)) b=$((b - y0))
  case "$kind" in
    monitor) colour='#4FA3FF'; draw+=(-stroke "$colour" -draw "rectangle $((l + 1)),$((t + 1)) $((r - 2)),$((b - 2))")
             labels+=(-fill "$colour" -annotate +$((l + 12))+$((t + 30)) "monitor $name [$((r - l))x$((b - t))]") ;;
    taskbar) colour='#7CFC00'; draw+=(-stroke "$colour" -draw "rectangle $((l + 3)),$((t + 3)) $((r - 4)),$((b - 4))")
             labels+=(-fill "$colour" -annotate +$((l + 12))+$(( t > 40 ? t - 10 : b + 26 )) "taskbar $name") ;;
    indicator|overlay)
             colour='#FFD400'; draw+=(-stroke "$colour" -draw "rectangle $((l - 3)),$((t - 3)) $((r + 2)),$((b + 2))")
             n=$((n + 1))
             # The enlarged cut: the place and a margin, inside the screen.
             cl=$(( l - margin < 0 ? 0 : l - margin )) ct=$(( t - margin < 0 ? 0 : t - margin ))
             cr=$(( r + margin > width ? width : r + margin )) cb=$(( b + margin > height ? height : b + margin ))
             if [ $cr -gt $cl ] && [ $cb -gt $ct ]; then
               title="overlay on $name"
               [ "$kind" = indicator ] && title="the primary taskbar's indicator"
               convert "$out/screenshot.png" -crop $((cr - cl))x$((cb - ct))+$cl+$ct +repage -filter point \
                 -resize $((zoom * 100))% -bordercolor '#404040' -border 2 "$tmp/cut$n.png"
               convert -background white -fill '#202020' -font "$font" -pointsize 18 \
                 -size $(( (cr - cl) * zoom + 4 > 240 ? (cr - cl) * zoom + 4 : 240 ))x caption:"$title" "$tmp/title$n.png"
               convert "$tmp/title$n.png" "$tmp/cut$n.png" -background white -gravity center -append "$tmp/inset$n.png"
               cuts+=("$tmp/inset$n.png")
             fi ;;
  esac
done <<<"$places"

convert "$out/screenshot.png" "${draw[@]}" "${labels[@]}" -resize "${widest}x>" "$tmp/desktop.png"
parts=("$tmp/desktop.png")
if [ ${#cuts[@]} -gt 0 ]; then
  convert -size 24x10 xc:white "$tmp/gap.png"
  row=()
  for cut in "${cuts[@]}"; do row+=("$cut" "$tmp/gap.png"); done
  convert "${row[@]}" -background white -gravity north +append "$tmp/insets.png"
  parts+=("$tmp/gap.png" "$tmp/insets.png")
fi
convert "${parts[@]}" -background white -gravity center -append -bordercolor white -border 16 -strip \
  PNG24:"$out/picture.png"
