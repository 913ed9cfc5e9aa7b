# Checks the capture of the long waits with sox, in the work folder: $1 is the capture file.
# It holds as many frames as a WAV file can; the four frames of the sample come exactly
# 900 s (43200000 frames) in, with silence around them, and the end is silent.
capture="$1"
echo "frames: $(soxi -s "$capture")"
sox "$capture" -t raw -e signed -b 16 -c 2 around.raw trim 43199990s 20s
echo "sound around 900 s, in frames: $(od -An -v -td2 -w4 around.raw | awk '$1 != 0 || $2 != 0 { printf "%s ", NR - 11 }')"
sox "$capture" -t raw -e signed -b 16 -c 2 end.raw trim 1073741714s
echo "non-zero bytes in the last 100 frames: $(tr -d '\000' < end.raw | wc -c)"
rm -f around.raw end.raw
