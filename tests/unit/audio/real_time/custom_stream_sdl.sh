# The applet case sound_custom_stream in real time, on SDL's disk output under an X server of
# its own: its interval taken out, nothing but the output's low-water wake makes the script
# ask for data, and the output written by SDL must hold every frame of the stream in place
# (the case's own capture check reads it).
# Arguments: tembrovia vxasm vxpack work-folder case-folder
set -e
player="$1"; vxasm="$2"; vxpack="$3"; work="$4"; case="$5"
rm -rf "$work" && mkdir -p "$work" && cd "$work"
grep -v -e 'SetInterval' -e 'ClearInterval' "$case/main.vxs" > main.vxs
"$vxasm" main.vxs main.vxb
"$vxpack" -c main.vxb -o custom.vxa > /dev/null
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/out.raw" timeout 60 "$player" custom.vxa > stdout.txt 2>&1
grep -q 'OnMusicEnd' stdout.txt || { echo "no OnMusicEnd"; cat stdout.txt; exit 1; }
sox -t raw -r 48000 -e signed -b 16 -c 2 out.raw out.wav
sh "$case/capture.sh" out.wav > check.txt
cat check.txt
grep -q 'differing 0$' check.txt
