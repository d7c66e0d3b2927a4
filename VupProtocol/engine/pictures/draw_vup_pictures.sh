#!/bin/sh
# Draws the Vup plug-in's pictures into pictures/ beside this script, with
# ImageMagick, the way the default skin is drawn: each picture on a 32-unit
# grid at four times its size, reduced by averaging to 32 x 32 (the program
# scales them down for 96 dpi screens).
#
# Run it again after changing a picture and commit the files it writes.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
out="$here"
font=DejaVu-Sans-Bold

icon() {
    convert -size 128x128 xc:none -font "$font" -draw "scale 4,4 $2" \
        -filter box -resize 32x32 -strip PNG32:"$out/$1.png"
}

shine="fill #ffffff70 stroke none ellipse 12,10 6,3.5 0,360"
# flower FILL RIM: the network's status flower, five petals round a centre.
flower() {
    echo "fill $1 stroke $2 stroke-width 1.5
          circle 16,7 16,2.5 circle 24.5,13 24.5,8.5 circle 21.5,23.5 21.5,19 circle 10.5,23.5 10.5,19
          circle 7.5,13 7.5,8.5 fill #ffd84a stroke #b08a10 circle 16,15.5 16,11.5"
}
# sign TEXT FILL: a status sign in the lower right corner.
sign() {
    echo "fill $2 stroke #ffffff stroke-width 1.5 circle 24,24 24,16.5
          fill #ffffff stroke none font-size 10 text 20.5,28 '$1'"
}
aim="fill #f2c230 stroke #8a6a00 stroke-width 1.5 path 'M 16,2 L 28,28 L 16,22 L 4,28 Z'"

icon vup_proto "$(flower '#34b233' '#1d7a1c')"
icon vup_proto_small "$(flower '#34b233' '#1d7a1c')"
icon vup_status_offline "$(flower '#e03a3a' '#9a1c1c')"
icon vup_status_aim_offline "fill #c0c0c0 stroke #707070 stroke-width 1.5 path 'M 16,2 L 28,28 L 16,22 L 4,28 Z'"
icon vup_status_connecting "$(flower '#f0c020' '#a07a00')"
icon vup_status_online "$(flower '#34b233' '#1d7a1c')"
icon vup_status_jux "$(flower '#2f7ed8' '#1c4f8a')"
icon vup_status_aim_online "$aim"
icon vup_status_invisible "fill #ffffffa0 stroke #6070a0 stroke-width 2 stroke-dasharray 3,2 circle 16,16 16,4"
icon vup_status_ifa "$(flower '#b8c4d0' '#6c7a88') fill none stroke #6070a0 stroke-width 2 line 4,28 28,4"
icon vup_status_ffc "$(sign '!' '#2e9e2e')"
icon vup_status_evil "$(sign 'E' '#b02020')"
icon vup_status_depres "$(sign 'D' '#6a5acd')"
icon vup_status_at_home "$(sign 'H' '#d9822b')"
icon vup_status_at_work "$(sign 'W' '#2f7ed8')"
icon vup_status_lunch "$(sign 'L' '#c8a020')"
icon vup_status_away "$(sign 'A' '#e0a020')"
icon vup_status_na "$(sign 'N' '#c05020')"
icon vup_status_occupied "$(sign 'O' '#d04040')"
icon vup_status_dnd "$(sign 'X' '#a01010')"
icon vup_status_notinlist "$(flower '#b0b0b0' '#707070') $shine fill #202020 stroke none font-size 14 text 12,21 '?'"
icon vup_status_aim_notinlist "$aim fill #202020 stroke none font-size 12 text 12,22 '?'"

# Privacy: an eye, open or crossed, with who may see.
eye="fill #ffffff stroke #304060 stroke-width 2 ellipse 16,16 13,8 0,360 fill #3070c0 stroke none circle 16,16 16,11"
icon vup_status_vis4all "$eye"
icon vup_status_vis4vis "$eye $(sign 'V' '#2e9e2e')"
icon vup_status_vis4all_except_invis "$eye $(sign 'I' '#d9822b')"
icon vup_status_vis4cl "$eye $(sign 'C' '#2f7ed8')"
icon vup_status_invis4all "$eye stroke #d03030 stroke-width 3 line 4,28 28,4"
icon vup_privacy_vislist "$(sign 'V' '#2e9e2e')"
icon vup_privacy_invislist "$(sign 'I' '#d9822b')"
icon vup_privacy_ignlist "$(sign 'X' '#606060')"
plus="stroke #1e7a1e stroke-width 3 line 8,4 8,14 line 3,9 13,9"
icon vup_privacy_add_to_vis "$(sign 'V' '#2e9e2e') $plus"
icon vup_privacy_add_to_invis "$(sign 'I' '#d9822b') $plus"
icon vup_privacy_add_to_ignore "$(sign 'X' '#606060') $plus"
key="fill #f2c230 stroke #8a6a00 stroke-width 1.5 circle 10,16 10,9 path 'M 15,14 L 29,14 L 29,18 L 26,18 L 26,22 L 22,22 L 22,18 L 15,18 Z'"
icon vup_auth "$key"
icon vup_cl_need_auth "$key $(sign '?' '#d03030')"
icon vup_update_cl "fill none stroke #2f7ed8 stroke-width 3 arc 5,5 27,27 30,300 fill #2f7ed8 stroke none path 'M 22,3 L 29,10 L 20,12 Z'"
icon vup_add_contact "$(flower '#34b233' '#1d7a1c') $plus"

# Extended statuses: 0 is none, 1 to 35 a numbered badge in a colour wheel.
icon vup_X00 "fill none stroke #a0a0a0 stroke-width 2 stroke-dasharray 3,3 circle 16,16 16,4"
i=1
while [ $i -le 35 ]; do
    hue=$(( (i * 360 / 35) % 360 ))
    name=$(printf 'vup_X%02d' $i)
    icon "$name" "fill hsl($hue,70%,50%) stroke #00000060 stroke-width 1.5 roundrectangle 3,3 29,29 7,7 $shine
                  fill #ffffff stroke none font-size 13 text $( [ $i -lt 10 ] && echo 11 || echo 7 ),21 '$i'"
    i=$((i + 1))
done
