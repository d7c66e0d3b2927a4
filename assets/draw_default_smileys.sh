#!/bin/sh
# Draws the default smiley set into Smilies/Jux PDA smilies/ beside this
# script, with ImageMagick, and writes its _define.ini. Each smiley is a
# 19 x 19 GIF with a transparent background; the animated ones are several
# frames with their own delays. The files are numbered so that sorting their
# paths gives the order of the lines of _define.ini.
#
# Run it again after changing a smiley and commit the files it writes.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
out="$here/Smilies/Jux PDA smilies"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
rm -f "$out"/*.gif "$out/_define.ini"

# ---- Parts ---------------------------------------------------------------

face="stroke #7a5200 stroke-width 1 fill #ffd42a circle 9,9 9,1"
red_face="stroke #6b0000 stroke-width 1 fill #ff5a3c circle 9,9 9,1"
green_face="stroke #1f5c12 stroke-width 1 fill #9bd65a circle 9,9 9,1"
eyes="stroke none fill #3a2600 rectangle 6,6 7,8 rectangle 11,6 12,8"
closed_left="stroke #3a2600 stroke-width 1 line 5,7 8,7 stroke none fill #3a2600 rectangle 11,6 12,8"
closed_eyes="stroke #3a2600 stroke-width 1 line 5,7 8,7 line 10,7 13,7"
wide_eyes="stroke #3a2600 stroke-width 1 fill #ffffff circle 6,7 6,5 circle 12,7 12,5"
smile="stroke #3a2600 stroke-width 1 fill none arc 5,8 13,14 20,160"
frown="stroke #3a2600 stroke-width 1 fill none arc 5,11 13,16 200,340"
flat="stroke #3a2600 stroke-width 1 line 6,13 12,13"
grin="stroke #3a2600 stroke-width 1 fill #ffffff path 'M 5,11 L 13,11 Q 9,17 5,11 Z'"
grin_wide="stroke #3a2600 stroke-width 1 fill #ffffff path 'M 4,10 L 14,10 Q 9,18 4,10 Z'"
open_mouth="stroke #3a2600 stroke-width 1 fill #5a1a00 ellipse 9,13 2,2 0,360"
shades="stroke none fill #101010 rectangle 3,6 8,9 rectangle 10,6 15,9 stroke #101010 stroke-width 1 line 8,7 10,7"
tongue="stroke #3a2600 stroke-width 1 fill none line 6,12 12,12 stroke none fill #e83a5a rectangle 8,12 11,15"
tongue_side="stroke #3a2600 stroke-width 1 fill none line 6,12 12,12 stroke none fill #e83a5a rectangle 10,12 13,15"
heart_big="stroke #7a0010 stroke-width 1 fill #e8203a path 'M 9,17 L 2,9 Q 0,3 5,2 Q 8,2 9,5 Q 10,2 13,2 Q 18,3 16,9 Z'"
heart_small="stroke #7a0010 stroke-width 1 fill #e8203a path 'M 9,15 L 4,9 Q 3,5 6,4 Q 8,4 9,6 Q 10,4 12,4 Q 15,5 14,9 Z'"

# still NAME MVG: a one-frame smiley.
still() {
    convert -size 19x19 xc:none +antialias -draw "$2" -channel A -threshold 50% +channel "$out/$1.gif"
}

# frame FILE MVG: one frame of an animation, kept for `animated`.
frame() {
    convert -size 19x19 xc:none +antialias -draw "$2" -channel A -threshold 50% +channel "$work/$1.png"
}

# animated NAME DELAY1 FRAME1 DELAY2 FRAME2 ...: delays in hundredths of a second.
animated() {
    name=$1
    shift
    args=""
    i=0
    while [ $# -ge 2 ]; do
        frame "$name-$i" "$2"
        args="$args -delay $1 $work/$name-$i.png"
        i=$((i + 1))
        shift 2
    done
    # shellcheck disable=SC2086
    convert -dispose Background $args -loop 0 "$out/$name.gif"
}

# ---- The set, in the order of _define.ini --------------------------------

still s01_smile "$face $eyes $smile"
animated s02_wink 120 "$face $eyes $smile" 30 "$face $closed_left $smile"
still s03_sad "$face $eyes $frown"
animated s04_grin 40 "$face $eyes $grin" 40 "$face $closed_eyes $grin_wide"
animated s05_tongue 50 "$face $eyes $tongue" 50 "$face $eyes $tongue_side"
still s06_surprised "$face $wide_eyes $open_mouth"
still s07_cool "$face $shades $smile"
animated s08_kiss 80 "$face $closed_eyes stroke #c0103a stroke-width 1 fill #e83a5a circle 9,13 9,12" \
    40 "$face $closed_eyes stroke #c0103a stroke-width 1 fill #e83a5a circle 9,13 9,12 stroke none fill #e8203a circle 15,4 15,2"
animated s09_cry 40 "$face $eyes $frown stroke none fill #3aa0ff rectangle 5,9 6,10" \
    40 "$face $eyes $frown stroke none fill #3aa0ff rectangle 5,11 6,12" \
    40 "$face $eyes $frown stroke none fill #3aa0ff rectangle 5,13 6,14"
still s10_angry "$red_face $eyes stroke #3a0000 stroke-width 1 line 4,4 8,6 line 14,4 10,6 $frown"
still s11_confused "$face $eyes stroke #3a2600 stroke-width 1 line 6,14 12,12"
still s12_embarrassed "$face $eyes stroke none fill #ff8a8a circle 4,11 4,10 circle 14,11 14,10 $flat"
still s13_angel "$face $eyes $smile stroke #d0a000 stroke-width 1 fill none ellipse 9,1 5,1 0,360"
still s14_devil "$red_face $eyes $grin stroke #6b0000 stroke-width 1 fill #6b0000 path 'M 2,4 L 3,0 L 5,3 Z' path 'M 16,4 L 15,0 L 13,3 Z'"
animated s15_laugh 25 "$face $closed_eyes $grin_wide" 25 "$face $closed_eyes $grin"
animated s16_sleepy 60 "$face $closed_eyes $flat" \
    60 "$face $closed_eyes $flat stroke #2050c0 stroke-width 1 line 13,1 16,1 line 16,1 13,4 line 13,4 16,4"
still s17_neutral "$face $eyes $flat"
still s18_shocked "$face $wide_eyes stroke #3a2600 stroke-width 1 fill #5a1a00 ellipse 9,14 3,3 0,360"
still s19_sick "$green_face $eyes $frown"
still s20_money "$face stroke none fill #1f7a12 rectangle 5,5 8,9 rectangle 10,5 13,9 $smile"
still s21_nerd "$face stroke #101010 stroke-width 1 fill #ffffff circle 6,7 6,4 circle 12,7 12,4 line 8,7 10,7 $flat"
animated s22_heart 30 "$heart_big" 30 "$heart_small"
still s23_broken_heart "$heart_big stroke #ffffff stroke-width 1 line 9,5 7,9 line 7,9 10,12 line 10,12 8,16"
hand="stroke #7a5200 stroke-width 1 fill #ffd42a"
still s24_thumbs_up "$hand roundrectangle 6,1 10,10 2,2 roundrectangle 3,8 15,17 3,3 line 6,11 14,11 line 6,14 14,14 stroke #1f5c12 fill #4caf50 rectangle 0,9 2,17"
still s25_thumbs_down "$hand roundrectangle 6,8 10,17 2,2 roundrectangle 3,1 15,10 3,3 line 6,4 14,4 line 6,7 14,7 stroke #6b0000 fill #e8203a rectangle 0,1 2,9"
still s26_rose "stroke #1f5c12 stroke-width 1 line 9,8 9,18 line 9,13 13,11 stroke #7a0010 fill #e8203a circle 9,5 9,1"
still s27_beer "stroke #7a4a00 stroke-width 1 fill #f0a820 rectangle 3,5 12,17 fill #ffffff rectangle 3,2 12,5 fill none rectangle 12,8 16,13"
animated s28_coffee 40 "stroke #4a2a00 stroke-width 1 fill #ffffff rectangle 3,8 13,17 fill #6a3a10 rectangle 4,9 12,11 fill none rectangle 13,10 16,14 stroke #a0a0a0 line 6,6 7,2" \
    40 "stroke #4a2a00 stroke-width 1 fill #ffffff rectangle 3,8 13,17 fill #6a3a10 rectangle 4,9 12,11 fill none rectangle 13,10 16,14 stroke #a0a0a0 line 9,6 10,2"
animated s29_sun 50 "stroke #d08000 stroke-width 1 fill #ffd42a circle 9,9 9,5 line 9,0 9,2 line 9,16 9,18 line 0,9 2,9 line 16,9 18,9" \
    50 "stroke #d08000 stroke-width 1 fill #ffd42a circle 9,9 9,5 line 3,3 4,4 line 14,14 15,15 line 3,15 4,14 line 14,4 15,3"
animated s30_star 20 "stroke #b08000 stroke-width 1 fill #ffe040 polygon 9,0 11,7 18,7 12,11 14,18 9,14 4,18 6,11 0,7 7,7" \
    20 "stroke #b08000 stroke-width 1 fill #fff7b0 polygon 9,2 11,7 16,7 12,10 13,16 9,13 5,16 6,10 2,7 7,7"
still s31_music "stroke #202080 stroke-width 2 line 7,3 7,14 line 15,1 15,12 line 7,3 15,1 stroke none fill #202080 circle 5,14 5,12 circle 13,12 13,10"
still s32_stop "stroke #6b0000 stroke-width 1 fill #e8203a polygon 6,1 12,1 17,6 17,12 12,17 6,17 1,12 1,6 stroke #ffffff line 5,9 13,9"
animated s33_yawn 70 "$face $closed_eyes $flat" 70 "$face $closed_eyes stroke #3a2600 stroke-width 1 fill #5a1a00 ellipse 9,13 3,4 0,360"

# One line per smiley, in file order; the first code is the one inserted.
printf '%s\n' \
    ':-),:),=)' \
    ';-),;)' \
    ':-(,:(' \
    ':-D,:D' \
    ':-P,:P,:-p,:p' \
    ':-O,:-o' \
    '8-),B-)' \
    ':-*,:*' \
    ":'-(,:'(" \
    '>:-(,>:(' \
    ':-/,:-\' \
    ':-[' \
    'O:-),O:)' \
    ']:->' \
    ':-)),XD' \
    '|-),I-)' \
    ':-|,:|' \
    '=-O' \
    ':-!' \
    '$-)' \
    '8-|' \
    '<3' \
    '</3' \
    '(y),*THUMBS UP*' \
    '(n)' \
    '@}->--,@>--' \
    '(b)' \
    '(c)' \
    '(sun)' \
    '(*)' \
    '[:-},(8)' \
    '*STOP*' \
    '|-O' | sed 's/$/\r/' > "$out/_define.ini"
