#!/bin/sh
# Draws the map view's tool cursors into res/cursors: <id>.png (32 x 32,
# transparent) and <id>.txt with its hot spot ("hotspot X Y"). Most are the
# arrow (hot spot at its tip) with the tool's badge at the lower right; the
# lens and the zoom area are a magnifier, hot spot at the glass's centre.
# Needs ImageMagick's convert. Run from anywhere: ./tools/cursors/draw_cursors.sh
set -eu
out="$(cd "$(dirname "$0")/../.." && pwd)/res/cursors"
mkdir -p "$out"

arrow='-stroke black -strokewidth 1 -fill white -draw "polygon 1,1 1,18 5,14 8,21 11,20 8,13 13,13"'

# cursor ID HOTX HOTY DRAW...: one picture from ImageMagick draw options.
cursor() {
  id=$1 hx=$2 hy=$3
  shift 3
  eval convert -size 32x32 xc:none "$@" "PNG32:$out/$id.png"
  printf 'hotspot %d %d\n' "$hx" "$hy" >"$out/$id.txt"
}

plus='-stroke black -strokewidth 1 -fill "#20a020" -draw "polygon 21,14 25,14 25,19 30,19 30,23 25,23 25,28 21,28 21,23 16,23 16,19 21,19"'
minus='-stroke black -strokewidth 1 -fill "#d02020" -draw "rectangle 16,19 30,23"'
cross='-stroke black -strokewidth 5 -draw "line 17,16 29,28" -draw "line 29,16 17,28" -stroke "#e02020" -strokewidth 3 -draw "line 17,16 29,28" -draw "line 29,16 17,28"'
move4() {  # four arrow heads round a cross, in colour $1
  echo "-stroke black -strokewidth 1 -fill \"$1\" -draw \"polygon 23,12 27,16 25,16 25,21 30,21 30,19 31,22 30,25 30,23 25,23 25,28 27,28 23,31 19,28 21,28 21,23 16,23 16,25 13,22 16,19 16,21 21,21 21,16 19,16\""
}
pencil() {  # a pencil from the lower left up to the right, body in colour $1
  echo "-stroke black -strokewidth 1 -fill \"$1\" -draw \"polygon 15,30 16,25 27,14 31,18 20,29\" -fill \"#f0d0a0\" -draw \"polygon 15,30 16,25 20,29\""
}
info='-stroke black -strokewidth 1 -fill "#2060d0" -draw "circle 23,22 23,14" -stroke white -fill white -draw "rectangle 22,21 24,27" -draw "rectangle 22,17 24,19"'
flag() {  # a flag on a pole, cloth in colour $1
  echo "-stroke black -strokewidth 2 -draw \"line 17,31 17,13\" -strokewidth 1 -fill \"$1\" -draw \"polygon 18,13 31,17 18,22\""
}
segment='-stroke "#303030" -strokewidth 2 -draw "line 16,29 29,16" -strokewidth 1 -fill white -draw "circle 16,29 16,26" -draw "circle 29,16 29,13"'
scissors='-stroke black -strokewidth 2 -fill none -draw "circle 18,27 18,24" -draw "circle 27,27 27,24" -draw "line 20,25 29,13" -draw "line 25,25 16,13"'
chain='-stroke black -strokewidth 3 -fill none -draw "roundrectangle 14,19 24,25 3,3" -draw "roundrectangle 21,15 31,21 3,3" -stroke "#c0c0c0" -strokewidth 1 -draw "roundrectangle 14,19 24,25 3,3" -draw "roundrectangle 21,15 31,21 3,3"'
select='-stroke black -strokewidth 1 -fill none -draw "stroke-dasharray 2 2 rectangle 15,15 30,29"'
polygon='-stroke "#203080" -strokewidth 2 -fill "rgba(120,160,240,0.5)" -draw "polygon 15,18 24,13 31,20 28,30 17,29"'
magnifier='-stroke black -strokewidth 4 -draw "line 20,20 29,29" -strokewidth 2 -fill "rgba(200,230,255,0.6)" -draw "circle 12,12 12,3"'

cursor 2040 1 1 "$arrow" "$segment" "$plus"            # add a segment
cursor 2034 1 1 "$arrow" "$cross"                       # delete a segment or a hyperlink
cursor 2114 1 1 "$arrow" "$(move4 '#f0f0f0')"           # move a node or a hyperlink
cursor 2036 1 1 "$arrow" "$(pencil '#f0c020')"          # modify a segment
cursor 2109 1 1 "$arrow" "$segment" "$info"             # read a segment
cursor 2039 1 1 "$arrow" "$scissors"                    # split a segment
cursor 2061 1 1 "$arrow" "$chain"                       # join nodes, add a hyperlink
cursor 2115 1 1 "$arrow" "$(flag '#20b020')"            # route start
cursor 2117 1 1 "$arrow" "$(flag '#f0d020')"            # route via
cursor 2116 1 1 "$arrow" "$(flag '#d02020')"            # route end
cursor 2111 1 1 "$arrow" "$plus"                        # add an element or a polygon
cursor 2113 1 1 "$arrow" "$minus"                       # delete an element
cursor 2110 1 1 "$arrow" "$(move4 '#60a0f0')"           # move an element
cursor 2112 1 1 "$arrow" "$(pencil '#60a0f0')"          # modify an element
cursor 2053 1 1 "$arrow" "$select"                      # read or pick (element, polygon, traffic)
cursor 147 12 12 "$magnifier"                           # the lens, the field glass
cursor 150 12 12 "$magnifier" '-stroke black -strokewidth 2 -draw "line 7,12 17,12" -draw "line 12,7 12,17"'  # zoom area
# The thematic layer's polygon tools.
cursor 2118 1 1 "$arrow" "$polygon" "$plus"            # add a polygon
cursor 2119 1 1 "$arrow" "$polygon"                     # pick a polygon
cursor 2078 15 15 '-stroke black -strokewidth 1 -draw "line 15,2 15,28" -draw "line 2,15 28,15" -fill white -draw "rectangle 11,11 19,19"'  # a polygon's vertex
