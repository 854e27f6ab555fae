#!/usr/bin/env bash
# Draws the program's small tool images (24 x 24 PNG) with ImageMagick. The
# PNGs are kept in the repository; run this again only to change one.
set -euo pipefail
cd "$(dirname "$0")/Resources"
convert=${CONVERT:-convert}

draw() {  # file, then -draw primitives and options
  local file=$1
  shift
  "$convert" -size 24x24 xc:none -strokewidth 2 "$@" -strip "PNG32:$file"
}

draw add.png -stroke '#2e7d32' -draw 'line 12,4 12,20' -draw 'line 4,12 20,12'
draw edit.png -stroke '#6d4c41' -strokewidth 3 -draw 'line 5,19 18,6' -stroke '#f9a825' -draw 'line 16,4 20,8'
draw delete.png -stroke '#c62828' -strokewidth 3 -draw 'line 5,5 19,19' -draw 'line 19,5 5,19'
draw clear.png -fill '#eceff1' -stroke '#546e7a' -draw 'rectangle 4,4 20,20' -stroke '#c62828' -draw 'line 7,17 17,7'
draw disk.png -fill '#1565c0' -stroke '#0d47a1' -draw 'rectangle 3,3 21,21' -fill white -stroke none \
  -draw 'rectangle 7,4 17,10' -fill '#90caf9' -draw 'rectangle 7,14 17,20'
draw refresh.png -fill none -stroke '#2e7d32' -strokewidth 3 -draw 'arc 4,4 20,20 30,300' \
  -fill '#2e7d32' -stroke none -draw 'polygon 14,2 22,6 15,11'
draw printer.png -fill white -stroke '#424242' -draw 'rectangle 7,3 17,9' -fill '#757575' \
  -draw 'rectangle 3,9 21,17' -fill white -draw 'rectangle 7,14 17,21'
draw excel.png -fill '#1b5e20' -stroke none -draw 'rectangle 3,3 21,21' -stroke white -strokewidth 3 \
  -draw 'line 7,7 17,17' -draw 'line 17,7 7,17'
draw folder.png -fill '#f9a825' -stroke '#e65100' -draw 'polygon 2,6 9,6 11,8 22,8 22,20 2,20'
draw 'Gear Alt.png' -fill '#607d8b' -stroke '#37474f' -draw 'circle 12,12 12,4' -fill white -draw 'circle 12,12 12,9'
draw Connect.png -stroke '#455a64' -strokewidth 3 -draw 'line 3,12 9,12' -draw 'line 15,12 21,12' \
  -fill '#ffb300' -draw 'rectangle 9,7 15,17'
draw viewmag+.png -fill none -stroke '#37474f' -draw 'circle 10,10 10,3' -strokewidth 3 -draw 'line 15,15 21,21' \
  -strokewidth 2 -draw 'line 10,6 10,14' -draw 'line 6,10 14,10'
draw viewmag-.png -fill none -stroke '#37474f' -draw 'circle 10,10 10,3' -strokewidth 3 -draw 'line 15,15 21,21' \
  -strokewidth 2 -draw 'line 6,10 14,10'
draw viewmagfit.png -fill none -stroke '#37474f' -draw 'circle 10,10 10,3' -strokewidth 3 -draw 'line 15,15 21,21' \
  -strokewidth 1 -draw 'rectangle 7,7 13,13'
draw glonass.png -fill '#0277bd' -stroke '#01579b' -draw 'circle 12,12 12,3' -stroke white -strokewidth 1 \
  -fill none -draw 'ellipse 12,12 9,4 0,360' -draw 'line 12,3 12,21'
draw track.png -fill none -stroke '#d84315' -strokewidth 3 -draw 'polyline 3,20 8,10 14,15 21,4'
draw stop.png -fill '#c62828' -stroke '#8e0000' -draw 'polygon 8,2 16,2 22,8 22,16 16,22 8,22 2,16 2,8'
draw gps_data.png -fill '#e53935' -stroke '#b71c1c' -draw 'circle 12,9 12,3' -draw 'polygon 7,12 17,12 12,22' \
  -fill white -stroke none -draw 'circle 12,9 12,6'
draw point_data.png -fill white -stroke '#455a64' -draw 'rectangle 3,3 21,21' -strokewidth 1 \
  -draw 'line 3,9 21,9' -draw 'line 3,15 21,15' -draw 'line 10,3 10,21'
draw control_play.png -fill '#2e7d32' -stroke '#1b5e20' -draw 'polygon 6,3 20,12 6,21'
draw control_stop.png -fill '#37474f' -stroke '#263238' -draw 'rectangle 5,5 19,19'
