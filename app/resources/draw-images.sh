#!/usr/bin/env bash
# Draws the program's images with ImageMagick: the tool images (24 x 24), the
# explorer's row images (16 x 16), the splash screen and the About picture.
# The PNGs are kept in the repository; run this again only to change one.
set -euo pipefail
cd "$(dirname "$0")/Resources"
convert=${CONVERT:-convert}

drawSized() {  # size, file, then -draw primitives and options
  local size=$1 file=$2
  shift 2
  "$convert" -size "$size" xc:none -strokewidth 2 "$@" -strip "PNG32:$file"
}
draw() { drawSized 24x24 "$@"; }
draw16() {
  local file=$1
  shift
  drawSized 16x16 "$file" -strokewidth 1 "$@"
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

# The shell: the program, the database connection, objects and reports.
draw Quillmark.png -fill '#1565c0' -stroke '#0d47a1' -draw 'roundrectangle 2,2 21,21 4,4' -stroke white \
  -strokewidth 2 -draw 'line 5,17 10,10' -draw 'line 10,10 14,14' -draw 'line 14,14 19,6'
database() {  # file, top colour, then more primitives
  local file=$1 top=$2
  shift 2
  draw "$file" -fill '#90a4ae' -stroke '#455a64' -draw 'rectangle 4,6 20,19' -draw 'ellipse 12,19 8,3 0,180' \
    -fill "$top" -draw 'ellipse 12,6 8,3 0,360' -fill none -strokewidth 1 -draw 'ellipse 12,11 8,3 0,180' \
    -draw 'ellipse 12,15 8,3 0,180' "$@"
}
database database.png '#cfd8dc'
database database_connect.png '#66bb6a' -fill '#2e7d32' -stroke white -strokewidth 1 -draw 'circle 18,18 18,13' \
  -stroke white -strokewidth 2 -draw 'polyline 15,18 17,20 21,15'
logger() {  # file, then the badge
  local file=$1
  shift
  draw "$file" -fill '#eceff1' -stroke '#37474f' -draw 'roundrectangle 2,5 17,20 2,2' -fill '#263238' \
    -strokewidth 1 -draw 'rectangle 5,8 14,12' -fill '#43a047' -stroke none -draw 'circle 6,16 6,14' \
    -draw 'line 17,9 21,9' "$@"
}
logger dev_data.png -fill white -stroke '#1565c0' -strokewidth 1 -draw 'rectangle 13,13 22,22' \
  -draw 'line 13,16 22,16' -draw 'line 13,19 22,19'
logger dev_add.png -stroke '#2e7d32' -strokewidth 3 -draw 'line 18,12 18,22' -draw 'line 13,17 23,17'
logger dev_edit.png -stroke '#6d4c41' -strokewidth 3 -draw 'line 12,22 21,13' -stroke '#f9a825' -draw 'line 20,12 22,14'
logger dev_delete.png -stroke '#c62828' -strokewidth 3 -draw 'line 13,13 21,21' -draw 'line 21,13 13,21'
logger dev_read.png -fill '#1e88e5' -stroke none -draw 'polygon 14,14 22,14 22,11 23,11 18,23 13,11 14,11' 
logger dev_read_list.png -fill '#1e88e5' -stroke none -draw 'polygon 12,12 16,12 16,9 19,9 19,12 23,12 17.5,19' \
  -stroke '#1e88e5' -strokewidth 2 -draw 'line 12,22 23,22'
sheet() {  # file, then the badge
  local file=$1
  shift
  draw "$file" -fill white -stroke '#546e7a' -draw 'polygon 3,2 14,2 18,6 18,21 3,21' -strokewidth 1 \
    -stroke '#90a4ae' -draw 'line 6,8 15,8' -draw 'line 6,11 15,11' -draw 'line 6,14 12,14' "$@"
}
sheet report_add.png -stroke '#2e7d32' -strokewidth 3 -draw 'line 18,12 18,23' -draw 'line 12,17 23,17'
sheet report_delete.png -stroke '#c62828' -strokewidth 3 -draw 'line 13,13 22,22' -draw 'line 22,13 13,22'
sheet report_exec.png -fill '#2e7d32' -stroke '#1b5e20' -strokewidth 1 -draw 'polygon 13,11 23,17 13,23'
sheet report_edit.png -stroke '#6d4c41' -strokewidth 3 -draw 'line 12,23 21,14' -stroke '#f9a825' -draw 'line 20,13 23,16'

# Explorer rows, help and the port list's refresh button.
draw16 dev16.png -fill '#eceff1' -stroke '#37474f' -draw 'roundrectangle 1,3 14,13 2,2' -fill '#263238' \
  -draw 'rectangle 4,5 11,8' -fill '#43a047' -stroke none -draw 'circle 4,11 4,10'
draw16 report16.png -fill white -stroke '#546e7a' -draw 'polygon 2,1 10,1 13,4 13,14 2,14' -stroke '#90a4ae' \
  -draw 'line 4,6 11,6' -draw 'line 4,8 11,8' -draw 'line 4,10 9,10'
draw16 exclamation.png -fill '#fbc02d' -stroke '#e65100' -draw 'polygon 8,1 15,14 1,14' -stroke '#212121' \
  -strokewidth 2 -draw 'line 8,5 8,9' -draw 'point 8,12'
draw16 help.png -fill '#1e88e5' -stroke '#0d47a1' -draw 'circle 8,8 8,1' -fill white -stroke none \
  -font DejaVu-Sans-Bold -pointsize 11 -gravity center -annotate +0+0 '?'
draw16 arrow_refresh.png -fill none -stroke '#2e7d32' -strokewidth 2 -draw 'arc 2,2 14,14 30,300' \
  -fill '#2e7d32' -stroke none -draw 'polygon 9,0 15,3 10,7'

# The About picture and the splash screen.
"$convert" -size 128x128 radial-gradient:'#42a5f5-#0d47a1' \
  -stroke white -strokewidth 8 -draw 'line 20,92 48,50' -draw 'line 48,50 74,72' -draw 'line 74,72 108,28' \
  -fill white -stroke none -draw 'circle 108,28 108,20' -strip PNG32:brennik.png
# The version is written in black at the bottom left: that corner stays light.
"$convert" -size 450x300 gradient:'#0d47a1-#e3f2fd' \
  -stroke '#ffb300' -strokewidth 6 -draw 'line 40,230 130,150' -draw 'line 130,150 210,190' \
  -draw 'line 210,190 330,110' -draw 'line 330,110 410,130' \
  -fill white -stroke none -font DejaVu-Sans-Bold -pointsize 44 -annotate +40+80 'Lettrova' \
  -font DejaVu-Sans -pointsize 16 -annotate +42+108 'Quillmark' -strip PNG32:splash.png
