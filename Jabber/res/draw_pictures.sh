#!/bin/sh
# Draws the Jabber plug-in's pictures into pictures/ beside this script, with
# ImageMagick: each is drawn on a 32-unit grid at four times its size and
# reduced to 32 x 32 by averaging, so it reads at 16 x 16 (96 dpi) and at
# 32 x 32 (192 dpi). Run it again after changing a picture and commit the
# files it writes.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
out="$here/pictures"
mkdir -p "$out"
font=DejaVu-Sans-Bold

icon() {
    convert -size 128x128 xc:none -font "$font" -draw "scale 4,4 $2" \
        -filter box -resize 32x32 -strip PNG32:"$out/$1.png"
}

shine="fill #ffffff70 stroke none ellipse 12,10 6,3.5 0,360"
# dot FILL RIM [EXTRA]: a status ball with an optional mark on it.
dot() { echo "fill $1 stroke $2 stroke-width 2 circle 16,16 16,3 $shine ${3:-}"; }
# The protocol's light bulb shape: a speech balloon with a "J".
balloon="fill #f2b01e stroke #8a5a00 stroke-width 2 path 'M 4,6 L 28,6 L 28,22 L 14,22 L 7,29 L 8,22 L 4,22 Z'
         fill #ffffff stroke none font-size 14 text 12,20 'J'"

icon jbr_jabber "$balloon"
icon jbr_status_offline "$(dot '#b8b8b8' '#6e6e6e')"
icon jbr_status_connecting "$(dot '#f7e27a' '#a08a10' "fill none stroke #a08a10 stroke-width 2 arc 9,9 23,23 200,340")"
icon jbr_status_online "$(dot '#4cc24c' '#1f7a1f')"
icon jbr_status_invisible "$(dot '#e8f4ff' '#7aa0c8' "fill none stroke #7aa0c8 stroke-width 2 stroke-dasharray 3,3 circle 16,16 16,9")"
icon jbr_status_free4chat "$(dot '#4cc24c' '#1f7a1f' "fill #ffffff stroke none font-size 14 text 11,21 '!'")"
icon jbr_status_angry "$(dot '#e0503c' '#8c1f10' "stroke #5a0a00 stroke-width 2 line 9,10 14,13 line 23,10 18,13 line 11,22 21,22")"
icon jbr_status_depress "$(dot '#8aa0c8' '#3c5078' "stroke #1c2840 stroke-width 2 fill none arc 10,20 22,28 200,340")"
icon jbr_status_athome "$(dot '#4cc24c' '#1f7a1f' "fill #ffffff stroke #1f7a1f stroke-width 1 path 'M 9,17 L 16,10 L 23,17 L 21,17 L 21,23 L 11,23 L 11,17 Z'")"
icon jbr_status_atwork "$(dot '#4cc24c' '#1f7a1f' "fill #7a4a1a stroke #ffffff stroke-width 1 rectangle 9,13 23,22 line 13,13 13,11 line 13,11 19,11 line 19,11 19,13")"
icon jbr_status_eating "$(dot '#f0a030' '#8a5000' "stroke #ffffff stroke-width 2 line 12,9 12,23 line 20,9 20,23 line 17,9 17,14")"
icon jbr_status_away "$(dot '#f7d23c' '#a08a10' "stroke #5a4a00 stroke-width 2 line 16,9 16,17 line 16,17 21,20")"
icon jbr_status_NA "$(dot '#f08c28' '#8a4a00' "fill #ffffff stroke none font-size 11 text 8,20 'NA'")"
icon jbr_status_occupied "$(dot '#d04040' '#801818' "fill #ffffff stroke none rectangle 9,14 23,18")"
icon jbr_status_DND "$(dot '#b01818' '#600808' "stroke #ffffff stroke-width 3 line 10,10 22,22 line 22,10 10,22")"
icon jbr_status_notinlist "$(dot '#b8b8b8' '#6e6e6e' "fill #404040 stroke none font-size 15 text 11,22 '?'")"
icon jbr_cl_need_auth "fill #f7d23c stroke #8a6a00 stroke-width 2 path 'M 16,3 L 29,28 L 3,28 Z'
                       fill #402c00 stroke none font-size 15 text 13,25 '!'"
icon jbr_request "fill #5b8fd1 stroke #2c4a73 stroke-width 1.5 circle 12,10 12,4.5
                  path 'M 2,28 C 2,19 7,16 12,16 C 17,16 22,19 22,28 Z'
                  fill #f7d23c stroke #8a6a00 stroke-width 1.5 circle 24,22 24,15 fill #402c00 stroke none font-size 11 text 21,26 '?'"
icon jbr_grant "fill #5b8fd1 stroke #2c4a73 stroke-width 1.5 circle 12,10 12,4.5
                path 'M 2,28 C 2,19 7,16 12,16 C 17,16 22,19 22,28 Z'
                fill none stroke #1f9a1f stroke-width 3 path 'M 18,21 L 22,26 L 30,14'"
icon jbr_auth_revoke "fill #5b8fd1 stroke #2c4a73 stroke-width 1.5 circle 12,10 12,4.5
                      path 'M 2,28 C 2,19 7,16 12,16 C 17,16 22,19 22,28 Z'
                      stroke #c01818 stroke-width 3 line 19,15 29,25 line 29,15 19,25"
