#!/bin/sh
# Draws the pictures of the default skin into Skins/Jux PDA skin/ beside this
# script, with ImageMagick. Every picture is drawn on a 32-unit grid at four
# times its size and reduced to 32 x 32 by averaging, so edges stay smooth;
# strokes are at least 2 units wide so that the pictures still read when the
# program shows them at 16 x 16.
#
# Run it again after changing a picture and commit the files it writes.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
out="$here/Skins/Jux PDA skin"
mkdir -p "$out"

font=DejaVu-Sans-Bold

# icon NAME MVG: one 32 x 32 picture from drawing primitives in 32 units.
icon() {
    convert -size 128x128 xc:none -font "$font" -draw "scale 4,4 $2" \
        -filter box -resize 32x32 -strip PNG32:"$out/jux_$1.png"
}

# ---- Parts shared by several pictures ------------------------------------

shine="fill #ffffff70 stroke none ellipse 12,10 6,3.5 0,360"
# dot FILL RIM: a status ball.
dot() { echo "fill $1 stroke $2 stroke-width 2 circle 16,16 16,3 $shine"; }

person="stroke #2c4a73 stroke-width 1.5 fill #5b8fd1 circle 13,10 13,4.5
        path 'M 3,28 C 3,19 8,16 13,16 C 18,16 23,19 23,28 Z'"
folder="stroke #9a6b00 stroke-width 1.5 fill #f6c443
        path 'M 2,8 L 11,8 L 13,11 L 28,11 L 28,27 L 2,27 Z'
        stroke none fill #fde08a path 'M 3.5,13 L 26.5,13 L 26.5,15 L 3.5,15 Z'"
folder_open="stroke #9a6b00 stroke-width 1.5 fill #e0a920
        path 'M 2,7 L 11,7 L 13,10 L 26,10 L 26,14 L 2,14 Z'
        fill #f9cf5a path 'M 2,27 L 7,14 L 31,14 L 26,27 Z'"
envelope="stroke #59697d stroke-width 1.5 fill #fbfbf4 path 'M 2,8 L 30,8 L 30,25 L 2,25 Z'
        fill none stroke-width 2 path 'M 2.5,8.5 L 16,18 L 29.5,8.5'"
page="stroke #6b7785 stroke-width 1.5 fill #ffffff path 'M 6,2 L 21,2 L 27,8 L 27,30 L 6,30 Z'
        fill #dfe6ee path 'M 21,2 L 21,8 L 27,8'
        stroke #8aa2bd stroke-width 2 line 10,13 23,13 line 10,18 23,18 line 10,23 19,23"

# Small signs in the lower right corner, on a white-edged disc.
badge() { echo "fill $1 stroke #ffffff stroke-width 1.5 circle 24,24 24,16.5"; }
plus="$(badge '#2e9e2e') stroke #ffffff stroke-width 2.5 line 24,19.5 24,28.5 line 19.5,24 28.5,24"
minus="$(badge '#d9822b') stroke #ffffff stroke-width 2.5 line 19.5,24 28.5,24"
cross="$(badge '#d93030') stroke #ffffff stroke-width 2.5 line 20.5,20.5 27.5,27.5 line 27.5,20.5 20.5,27.5"
check="$(badge '#2e9e2e') stroke #ffffff stroke-width 2.5 fill none polyline 20,24 23,27 28,21"
pencil="stroke #5a3d12 stroke-width 1 fill #f2a93b path 'M 17,29 L 19,23 L 29,13 L 33,17 L 23,27 Z'
        fill #f3d9a8 path 'M 17,29 L 19,23 L 23,27 Z' fill #e05050 path 'M 29,13 L 31,11 L 35,15 L 33,17 Z'"
info_badge="$(badge '#2f7ed8') stroke none fill #ffffff circle 24,20.5 24,19.3 path 'M 22.8,23 L 25.2,23 L 25.2,28.5 L 22.8,28.5 Z'"
clock_badge="$(badge '#7a8794') stroke #ffffff stroke-width 2 fill none polyline 24,19.5 24,24 27.5,25.5"
arrow_right="stroke #1e7a1e stroke-width 1 fill #3cb83c path 'M 15,20 L 23,20 L 23,16 L 31,23.5 L 23,31 L 23,27 L 15,27 Z'"

# ---- Statuses --------------------------------------------------------------

green="#34b233"; green_rim="#1d7a1c"
icon status_online "$(dot $green $green_rim)"
icon status_offline "$(dot '#e03a3a' '#9a1c1c')"
icon status_connecting "fill none stroke #c9d7ea stroke-width 5 circle 16,16 16,5
    stroke #2f7ed8 path 'M 16,5 A 11,11 0 0,1 27,16' path 'M 16,27 A 11,11 0 0,1 5,16'"
icon status_away "$(dot '#f2b01e' '#a8740a') stroke #ffffff stroke-width 2.5 fill none polyline 16,8 16,16 22,19"
icon status_na "$(dot '#e8731c' '#a14a08') stroke #ffffff stroke-width 3 fill none polyline 16,8 16,16 22,19
    stroke #ffffff stroke-width 2 line 9,24 23,24"
icon status_occupied "$(dot '#c2410c' '#7c2606') fill #ffffff stroke none
    path 'M 10,12 L 22,12 L 22,20 L 10,20 Z' stroke #ffffff stroke-width 2.5 fill none path 'M 12.5,12 L 12.5,9.5 A 3.5,3.5 0 0,1 19.5,9.5 L 19.5,12'"
icon status_dnd "$(dot '#d42626' '#861010') fill #ffffff stroke none path 'M 8,13.5 L 24,13.5 L 24,18.5 L 8,18.5 Z'"
icon status_freeforchat "$(dot $green $green_rim) fill #ffffff stroke none
    path 'M 8,10 L 24,10 L 24,20 L 15,20 L 10,24.5 L 11,20 L 8,20 Z'"
icon status_invisible "fill #e9edf1 stroke #8a96a3 stroke-width 2 stroke-dasharray 3,2.2 circle 16,16 16,3"
icon status_ifa "fill #e9edf1 stroke #8a96a3 stroke-width 2 stroke-dasharray 3,2.2 circle 16,16 16,3
    stroke-dasharray none stroke #6b7785 stroke-width 3 line 7,25 25,7"
face="stroke none fill #ffffff circle 11.5,13 11.5,11 circle 20.5,13 20.5,11"
icon status_evil "$(dot '#8e44ad' '#5b2370') $face stroke #ffffff stroke-width 2 line 8,8 14,11 line 24,8 18,11
    fill none path 'M 10,23 Q 16,18 22,23'"
icon status_depression "$(dot '#6b7fa0' '#3e4e68') $face stroke #ffffff stroke-width 2 fill none path 'M 10,24 Q 16,18.5 22,24'
    stroke none fill #bfe3ff path 'M 20.5,16 Q 22.5,20 20.5,21 Q 18.5,20 20.5,16 Z'"
icon status_at_home "$(dot $green $green_rim) stroke none fill #ffffff
    path 'M 16,7 L 25,15 L 22.5,15 L 22.5,24 L 9.5,24 L 9.5,15 L 7,15 Z' fill $green path 'M 14.5,18 L 17.5,18 L 17.5,24 L 14.5,24 Z'"
icon status_at_work "$(dot $green $green_rim) stroke none fill #ffffff path 'M 8,12 L 24,12 L 24,23 L 8,23 Z'
    stroke #ffffff stroke-width 2 fill none path 'M 13,12 L 13,9.5 L 19,9.5 L 19,12' stroke $green line 8,16.5 24,16.5"
icon status_lunch "$(dot '#f08c00' '#a35c00') stroke #ffffff stroke-width 2 fill none
    line 11,8 11,24 polyline 8.5,8 8.5,13 11,15 13.5,13 13.5,8 stroke none fill #ffffff
    path 'M 19,24 L 19,8 Q 24,10 24,17 L 21.5,17 L 21.5,24 Z'"

# ---- Contact list ------------------------------------------------------------

icon cl_group_closed "$folder"
icon cl_group_opened "$folder_open"
icon cl_create_new_group "$folder $plus"
icon cl_delete_group "$folder $cross"
icon cl_rename_group "$folder $pencil"
icon cl_close_all_groups "translate -1,-2 $folder translate 2,4 $folder translate -1,-2 $minus"
icon cl_open_all_groups "translate -1,-2 $folder_open translate 2,4 $folder_open translate -1,-2 $plus"
icon cl_move_to_group "$folder stroke #1d4f8a stroke-width 1 fill #3f8be0
    path 'M 8,15 L 17,15 L 17,11 L 25,18.5 L 17,26 L 17,22 L 8,22 Z'"
icon cl_delete_contact "$person $cross"
icon cl_rename_contact "$person $pencil"
icon cl_user_dets "$person $info_badge"
icon cl_msg_im "$envelope"
icon cl_msg_im_out "translate -1,-2 $envelope translate 1,2 $arrow_right"
icon cl_msg_im_out_ack "translate -1,-2 $envelope translate 1,2 $check"
icon cl_msg_im_offline "stroke #8a96a3 stroke-width 1.5 fill #eceff2 path 'M 2,6 L 30,6 L 30,23 L 2,23 Z'
    fill none stroke-width 2 path 'M 2.5,6.5 L 16,16 L 29.5,6.5' $clock_badge"
icon cl_msg_send "stroke #1d4f8a stroke-width 1.5 fill #3f8be0 path 'M 2,15 L 30,3 L 22,29 L 15,19 Z'
    fill #9cc4f2 path 'M 15,19 L 30,3 L 13,27 Z'"
expander="fill #eef3f9 stroke #6b87a8 stroke-width 1.5 path 'M 4,4 L 28,4 L 28,28 L 4,28 Z'"
icon cl_root_closed "$expander stroke none fill #2c4a73 path 'M 12,9 L 22,16 L 12,23 Z'"
icon cl_root_opened "$expander stroke none fill #2c4a73 path 'M 9,12 L 23,12 L 16,22 Z'"
icon cl_history "stroke #5a3d12 stroke-width 1.5 fill #b86b2a path 'M 5,4 L 25,4 L 25,29 L 5,29 Z'
    fill #f7efe0 path 'M 8,7 L 27,7 L 27,26 L 8,26 Z' stroke #b9a27e stroke-width 1.5 line 12,12 23,12 line 12,16 23,16
    translate 0,0 $clock_badge"
icon cl_copy "stroke #6b7785 stroke-width 1.5 fill #e3e9f0 path 'M 3,3 L 19,3 L 19,22 L 3,22 Z'
    fill #ffffff path 'M 12,10 L 28,10 L 28,29 L 12,29 Z'
    stroke #8aa2bd stroke-width 2 line 15,16 25,16 line 15,20 25,20 line 15,24 22,24"

# ---- Message window ------------------------------------------------------------

# The background: a 32 x 32 tile of faint dots on a light blue-grey.
convert -size 32x32 xc:'#f3f6fa' -fill '#e4ebf3' -draw 'point 0,0 point 16,16 point 8,8 point 24,24 point 8,24 point 24,8' \
    -strip PNG32:"$out/jux_mw_background.png"
bubble="stroke #2c5d9a stroke-width 1.5 fill #d8e8fb path 'M 3,4 L 29,4 L 29,22 L 13,22 L 6,28 L 8,22 L 3,22 Z'"
icon mw_quote "$bubble stroke none fill #2c5d9a
    path 'M 9,10 L 14,10 L 14,15 Q 14,19 10,20 L 10,18 Q 12,17 12,15 L 9,15 Z'
    path 'M 17,10 L 22,10 L 22,15 Q 22,19 18,20 L 18,18 Q 20,17 20,15 L 17,15 Z'"
icon mw_reply "stroke #1d4f8a stroke-width 1 fill #3f8be0
    path 'M 3,12 L 12,4 L 12,9 Q 28,9 28,27 Q 24,16 12,16 L 12,21 Z'"
icon mw_cut "stroke #4a5561 stroke-width 2.5 fill none line 10,3 21,20 line 22,3 11,20
    stroke #d93030 stroke-width 2.5 circle 9,24 9,19.5 circle 23,24 23,19.5"
icon mw_paste "stroke #5a3d12 stroke-width 1.5 fill #c58b4c path 'M 4,5 L 24,5 L 24,30 L 4,30 Z'
    fill #d0d7df stroke #6b7785 path 'M 9,2 L 19,2 L 19,8 L 9,8 Z'
    fill #ffffff path 'M 12,11 L 29,11 L 29,30 L 12,30 Z' stroke #8aa2bd stroke-width 2 line 15,17 26,17 line 15,21 26,21 line 15,25 23,25"
icon mw_smiles "fill #ffd43b stroke #c28e00 stroke-width 2 circle 16,16 16,3 $shine
    stroke none fill #5a3d12 circle 11.5,13 11.5,10.8 circle 20.5,13 20.5,10.8
    stroke #5a3d12 stroke-width 2.2 fill none path 'M 9.5,19 Q 16,26 22.5,19'"
icon mw_clear "stroke #8b2f48 stroke-width 1.5 fill #f28bb0 path 'M 3,21 L 15,9 L 25,19 L 13,31 Z'
    fill #ffffff path 'M 15,9 L 20,4 L 30,14 L 25,19 Z' stroke #6b7785 stroke-width 2 line 17,29 30,29"
icon mw_close_tab "fill #e5e9ee stroke #7a8794 stroke-width 1.5 path 'M 4,4 L 28,4 L 28,28 L 4,28 Z'
    stroke #c0392b stroke-width 3.5 line 10,10 22,22 line 22,10 10,22"
icon mw_right_arrow "stroke #1d4f8a stroke-width 1 fill #3f8be0 path 'M 3,12 L 16,12 L 16,4 L 29,16 L 16,28 L 16,20 L 3,20 Z'"
icon mw_left_arrow "stroke #1d4f8a stroke-width 1 fill #3f8be0 path 'M 29,12 L 16,12 L 16,4 L 3,16 L 16,28 L 16,20 L 29,20 Z'"

# ---- Preferences pages ------------------------------------------------------------

icon pref_contacts "translate 7,-1 stroke #1d6a1d stroke-width 1.5 fill #58b858 circle 13,10 13,5
    path 'M 4,27 C 4,19 8,16 13,16 C 18,16 22,19 22,27 Z' translate -7,3 $person"
icon pref_events "stroke #a8740a stroke-width 1.5 fill #f7c531 path 'M 16,3 Q 25,4 25,15 L 25,21 L 28,25 L 4,25 L 7,21 L 7,15 Q 7,4 16,3 Z'
    fill #a8740a stroke none circle 16,27 16,30 $shine"
icon pref_antispam "stroke #1d4f8a stroke-width 1.5 fill #3f8be0 path 'M 16,2 L 28,6 Q 28,22 16,30 Q 4,22 4,6 Z'
    fill #9cc4f2 stroke none path 'M 16,4.5 L 16,27.5 Q 6.5,21 6.5,7.8 Z'
    stroke #ffffff stroke-width 3 fill none polyline 10,16 14.5,20.5 22,11"
icon pref_sounds "stroke #2c4a73 stroke-width 1.5 fill #5b8fd1 path 'M 3,12 L 9,12 L 17,5 L 17,27 L 9,20 L 3,20 Z'
    fill none stroke #2f7ed8 stroke-width 2.5 path 'M 21,11 Q 24,16 21,21' path 'M 25,7 Q 31,16 25,25'"
icon pref_interface "stroke #3e4e68 stroke-width 1.5 fill #ffffff path 'M 2,4 L 30,4 L 30,28 L 2,28 Z'
    fill #3f8be0 path 'M 2,4 L 30,4 L 30,10 L 2,10 Z' stroke none fill #f6c443 path 'M 5,13 L 14,13 L 14,25 L 5,25 Z'
    fill #c9d7ea path 'M 16,13 L 27,13 L 27,16 L 16,16 Z' path 'M 16,18 L 27,18 L 27,21 L 16,21 Z'"
icon pref_accounts "stroke #5a3d12 stroke-width 1.5 fill #f2d08a path 'M 2,6 L 30,6 L 30,26 L 2,26 Z'
    fill #5b8fd1 stroke #2c4a73 circle 10,13 10,9.5 path 'M 4.5,23 Q 5,17 10,17 Q 15,17 15.5,23 Z'
    stroke #8a6a2a stroke-width 2 line 18,12 27,12 line 18,16 27,16 line 18,20 24,20"
icon pref_connection "stroke #1d4f8a stroke-width 1.5 fill #8ec5f5 circle 16,16 16,3
    fill none stroke #1d4f8a stroke-width 1.5 ellipse 16,16 5.5,13 0,360 line 3,16 29,16
    path 'M 5,9.5 Q 16,12.5 27,9.5' path 'M 5,22.5 Q 16,19.5 27,22.5'"

# ---- Miscellaneous ------------------------------------------------------------------

convert -size 32x32 xc:none -strip PNG32:"$out/jux_misc_empty.png"
icon misc_info "fill #2f7ed8 stroke #1d4f8a stroke-width 2 circle 16,16 16,3 $shine stroke none fill #ffffff
    circle 16,9.5 16,7.3 path 'M 13.5,13.5 L 18.5,13.5 L 18.5,25 L 13.5,25 Z'"
icon misc_update "fill none stroke #2e9e2e stroke-width 4 path 'M 26,14 A 10.5,10.5 0 0,0 7,10'
    path 'M 6,18 A 10.5,10.5 0 0,0 25,22'
    stroke none fill #2e9e2e path 'M 2,6 L 12,6 L 6,15 Z' path 'M 30,26 L 20,26 L 26,17 Z'"
icon misc_save_as "stroke #1d3557 stroke-width 1.5 fill #3f6fb5 path 'M 3,3 L 26,3 L 29,6 L 29,29 L 3,29 Z'
    fill #ffffff path 'M 8,3 L 23,3 L 23,12 L 8,12 Z' fill #d8e2ef path 'M 7,17 L 25,17 L 25,29 L 7,29 Z'
    stroke none fill #1d3557 path 'M 18,5 L 21,5 L 21,10 L 18,10 Z'"
icon misc_delete "stroke #4a5561 stroke-width 1.5 fill #aab4be path 'M 6,9 L 26,9 L 24,30 L 8,30 Z'
    fill #7a8794 path 'M 3,5 L 29,5 L 29,9 L 3,9 Z' path 'M 12,2 L 20,2 L 20,5 L 12,5 Z'
    stroke #ffffff stroke-width 2 line 12,13 12,26 line 16,13 16,26 line 20,13 20,26"
icon misc_warning "fill #f7c531 stroke #a8740a stroke-width 2 stroke-linejoin round path 'M 16,2.5 L 30,28 L 2,28 Z'
    stroke none fill #3a2a00 path 'M 14.3,10 L 17.7,10 L 17,20.5 L 15,20.5 Z' circle 16,24.3 16,22.4"
icon misc_open_folder "$folder_open stroke #1e7a1e stroke-width 1 fill #3cb83c
    path 'M 17,2 L 24,9 L 20,9 L 20,15 L 14,15 L 14,9 L 10,9 Z'"
icon misc_play_preview "fill #34b233 stroke #1d7a1c stroke-width 2 circle 16,16 16,3 $shine
    stroke none fill #ffffff path 'M 12,9 L 24,16 L 12,23 Z'"

# ---- Main menu -------------------------------------------------------------------------

icon mmenu_quit "fill none stroke #d42626 stroke-width 4 stroke-linecap round
    path 'M 10,8.5 A 11,11 0 1,0 22,8.5' line 16,4 16,16"
icon mmenu_about "fill #2f7ed8 stroke #1d4f8a stroke-width 2 circle 16,16 16,3 $shine
    stroke none fill #ffffff font-size 20 text 10,23.5 '?'"
gear_teeth=""
for a in 0 45 90 135; do
    gear_teeth="$gear_teeth push graphic-context translate 16,16 rotate $a path 'M -2.8,-15 L 2.8,-15 L 2.8,15 L -2.8,15 Z' pop graphic-context"
done
icon mmenu_prefs "stroke none fill #6b7785 $gear_teeth fill #6b7785 stroke #3e4853 stroke-width 1 circle 16,16 16,5.5
    stroke none circle 16,16 16,5.5 fill #ffffff circle 16,16 16,11.5"
list_lines="stroke #3e4e68 stroke-width 3 line 12,8 29,8 line 12,16 29,16 line 12,24 29,24
    stroke none fill #3f8be0 circle 5,8 5,5.8 circle 5,16 5,13.8 circle 5,24 5,21.8"
icon mmenu_hide_groups "$list_lines"
icon mmenu_show_groups "stroke #9a6b00 stroke-width 1.2 fill #f6c443 path 'M 2,2 L 8,2 L 9.5,4 L 14,4 L 14,12 L 2,12 Z'
    stroke #8a96a3 stroke-width 2 fill none polyline 6,12 6,25 12,25 polyline 6,18 12,18
    stroke #9a6b00 stroke-width 1.2 fill #f6c443 path 'M 13,13 L 19,13 L 20.5,15 L 30,15 L 30,22 L 13,22 Z'
    path 'M 13,21 L 19,21 L 20.5,23 L 30,23 L 30,30 L 13,30 Z'"
icon mmenu_show_all "fill #34b233 stroke #1d7a1c stroke-width 1.5 circle 9,9 9,3.5
    fill #e03a3a stroke #9a1c1c circle 23,9 23,3.5 fill #f2b01e stroke #a8740a circle 9,23 9,17.5
    fill #34b233 stroke #1d7a1c circle 23,23 23,17.5"
icon mmenu_show_online "$person fill #34b233 stroke #ffffff stroke-width 1.5 circle 24,24 24,16.5"
icon mmenu_details "$page $info_badge"
icon mmenu_find "fill #d8e8fb stroke #3e4e68 stroke-width 3 circle 13,13 13,4
    stroke #3e4e68 stroke-width 5 stroke-linecap round line 20,20 28,28"

# ---- Colours -----------------------------------------------------------------------------

printf '[SorvelColors]\r\n1=008000\r\n2=FFFFFF\r\n3=C8D0D4\r\n4=808080\r\n5=804000\r\n6=FF0000\r\n7=FF0000\r\n8=0000FF\r\n9=800000\r\n10=C0D9F4\r\n11=FFFFFF\r\n12=357EC9\r\n13=0000FF\r\n14=FF0000\r\n15=000000\r\n16=000080\r\n17=800000\r\n18=FFFFFF\r\n19=800000\r\n20=005353\r\n21=000000' \
    > "$out/icolors.ini"

echo "$(ls "$out"/*.png | wc -l) pictures in $out"
