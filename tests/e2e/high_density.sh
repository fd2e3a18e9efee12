#!/usr/bin/env bash
# The window on a screen with more device pixels per logical pixel (QT_SCALE_FACTOR):
# at 2 the background and the icons come from their 2x pictures, sharp, not the 1x
# pictures with doubled pixels; at 1.5 the window keeps its layout, scaled, and the icons
# are the 2x pictures scaled down smoothly, not the 1x grid stretched unevenly.
source "$(dirname "$0")/lib.bash"
e2e_start high_density "$@"

PICTURES=$QUELVAR_SOURCE_DIR/resources/pictures
[ -f "$PICTURES/bg_blau@2x.jpg" ] || fail "no 2x pictures in $PICTURES"

# Number of pixels of the W x H rectangles at AX,AY of A and at BX,BY of B whose colours
# are more than FUZZ (a percentage) apart:  pixels_apart A AX AY B BX BY W H FUZZ
pixels_apart() {
    local out
    out=$(compare -metric AE -fuzz "$9%" \( "$1" -crop "$7x$8+$2+$3" +repage \) \
        \( "$4" -crop "$7x$8+$5+$6" +repage \) null: 2>&1)
    [[ $out =~ ^[0-9]+$ ]] || fail "cannot compare $1 and $4: $out"
    echo "$out"
}

# The screenshot's client area at device pixels: sets SHOT.
client_shot() {
    client_geometry "$W"
    local full
    full=$(shot "$1") || exit 1
    SHOT=$ARTIFACTS/$TEST_NAME-$1-client.png
    convert "$full" -crop "${CW}x${CH}+${CX}+${CY}" +repage "$SHOT" || fail "cannot crop $full"
}

# The small icons show: the pointer over the picture, left of the reference and below
# the verse (client point 250,90 in logical pixels).
show_icons() {
    local scale=$1
    xdotool mousemove 0 0
    local x y
    x=$(awk -v s="$scale" 'BEGIN { print int(250 * s) }')
    y=$(awk -v s="$scale" 'BEGIN { print int(90 * s) }')
    pointer_to "$W" "$x" "$y"
    pointer_to "$W" $((x + 2)) $((y + 1))
}

# The open icon's place (client 46,100, 16 x 16 logical) differs from the bare picture.
icons_shown() {
    client_shot "$1"
    local n
    n=$(pixels_apart "$SHOT" "$2" "$3" "$4" "$2" "$3" "$5" "$5" 10)
    [ "$n" -gt $(($5 * $5 / 4)) ]
}

# ---- at 2: every picture from its 2x form
xdotool mousemove 0 0
start_app QT_SCALE_FACTOR=2
W=$(wait_window "$MAIN_TITLE") || exit 1
client_geometry "$W"
[ "$CW" -eq 716 ] && [ "$CH" -eq 250 ] || fail "client area ${CW}x$CH at scale 2, expected 716x250"

ref2=$WORK/bg2.png # the 2x picture as it is
nn=$WORK/bg-doubled.png # the 1x picture with its pixels doubled
convert "$PICTURES/bg_blau@2x.jpg" "$ref2"
convert "$PICTURES/bg_blau.jpg" -filter point -resize 200% "$nn"
show_icons 2
wait_until 5 icons_shown scale2 92 200 "$ref2" 32 || fail "no small icons at scale 2"

# The picture above the verse (logical rows 0 to 15): the 2x picture to the pixel, and in
# most pixels not the 1x picture doubled.
n=$(pixels_apart "$SHOT" 0 0 "$ref2" 0 0 716 32 1)
e2e_log "background at 2: $n pixels off the 2x picture"
[ "$n" -le 20 ] || fail "the background is not the 2x picture: $n of 22912 pixels differ"
n=$(pixels_apart "$SHOT" 0 0 "$nn" 0 0 716 32 0)
e2e_log "background at 2: $n pixels off the 1x picture doubled"
[ "$n" -gt 11456 ] || fail "the background looks like the 1x picture doubled: only $n of 22912 pixels differ"

# The small copy, open and menu icons (logical 19,100 / 46,100 / 72,100, 16 x 16): their 2x
# pictures over the 2x background, not their 1x grids doubled.
for icon in copy:19 open:46 menu:72; do
    name=${icon%%:*} x=$((${icon##*:} * 2))
    sharp=$WORK/$name-sharp.png doubled=$WORK/$name-doubled.png
    convert "$ref2" -crop "32x32+$x+200" +repage "$PICTURES/${name}_16@2x.png" -composite "$sharp"
    convert "$PICTURES/bg_blau.jpg" -crop "16x16+${icon##*:}+100" +repage \
        "$PICTURES/${name}_16.png" -composite -filter point -resize 200% "$doubled"
    near=$(pixels_apart "$SHOT" "$x" 200 "$sharp" 0 0 32 32 2)
    far=$(pixels_apart "$SHOT" "$x" 200 "$doubled" 0 0 32 32 2)
    e2e_log "$name icon at 2: $near pixels off its 2x picture, $far off its 1x doubled"
    [ "$near" -le 20 ] || fail "the $name icon is not its 2x picture ($near of 1024 pixels differ)"
    [ "$far" -gt 200 ] || fail "the $name icon looks like its 1x picture doubled ($far pixels differ)"
done

# The verse stands where the layout puts it, at twice the pixels: the text (what differs
# from the picture above the icons' row) begins at logical 15,16 and ends left of 343.
box=$(convert "$SHOT" -crop 716x190+0+0 +repage \( "$ref2" -crop 716x190+0+0 +repage \) \
    -compose Difference -composite -separate -evaluate-sequence max -threshold 25% \
    -format '%@' info:)
[[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || fail "no verse on the picture ($box)"
read -r bw bh bx by <<<"${BASH_REMATCH[*]:1}"
e2e_log "verse at 2: ${bw}x$bh+$bx+$by (device pixels)"
[ "$bx" -ge 30 ] && [ "$by" -ge 32 ] && [ $((bx + bw)) -le 690 ] && [ "$bw" -gt 300 ] ||
    fail "the verse is not at its place at scale 2: ${bw}x$bh+$bx+$by"

close_by_wm "$W"
wait_app_exit 10

# ---- at 1.5: the layout holds, the 2x pictures scaled down smoothly
xdotool mousemove 0 0
start_app QT_SCALE_FACTOR=1.5
W=$(wait_window "$MAIN_TITLE") || exit 1
client_geometry "$W"
[ "$CW" -eq 537 ] && { [ "$CH" -eq 187 ] || [ "$CH" -eq 188 ]; } ||
    fail "client area ${CW}x$CH at scale 1.5, expected 537x188 (358 x 125 times 1.5)"
ref15=$WORK/bg15.png
convert "$PICTURES/bg_blau@2x.jpg" -filter Triangle -resize 75% "$ref15"
show_icons 1.5
wait_until 5 icons_shown scale15 69 150 "$ref15" 24 || fail "no small icons at scale 1.5"

# The verse is on the picture: many pixels of its band differ from the bare picture.
n=$(pixels_apart "$SHOT" 23 24 "$ref15" 23 24 490 96 20)
e2e_log "verse at 1.5: $n pixels of text"
[ "$n" -gt 1500 ] || fail "no verse on the window at scale 1.5 ($n pixels of text)"
# The picture above it is the 2x picture scaled down.
n=$(pixels_apart "$SHOT" 0 0 "$ref15" 0 0 537 22 3)
e2e_log "background at 1.5: $n pixels off the 2x picture scaled down"
[ "$n" -le 600 ] || fail "the background at scale 1.5 is not the 2x picture scaled down ($n pixels off)"

# The open icon (logical 46,100 is device 69,150, 24 x 24): the 2x picture scaled down
# smoothly, not the 1x grid stretched by 1.5 with some pixels doubled and some not.
smooth=$WORK/open-smooth.png stretched=$WORK/open-stretched.png
convert "$ref15" -crop 24x24+69+150 +repage \( "$PICTURES/open_16@2x.png" -filter Triangle \
    -resize 24x24 \) -composite "$smooth"
convert "$ref15" -crop 24x24+69+150 +repage \( "$PICTURES/open_16.png" -filter point \
    -resize 24x24 \) -composite "$stretched"
near=$(pixels_apart "$SHOT" 69 150 "$smooth" 0 0 24 24 12)
far=$(pixels_apart "$SHOT" 69 150 "$stretched" 0 0 24 24 12)
e2e_log "open icon at 1.5: $near pixels off the smooth 2x, $far off the stretched 1x"
[ "$near" -le 60 ] && [ "$far" -ge $((near * 2 + 40)) ] ||
    fail "the open icon at 1.5 is not the smoothly scaled 2x picture ($near off it, $far off the stretched 1x)"

close_by_wm "$W"
wait_app_exit 10
