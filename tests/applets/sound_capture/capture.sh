# Checks the run's sound with sox, in the work folder: $1 is the capture file, $2 the case.
# The capture must start with the tone twice (mono made stereo) and be silent after it, and
# the saved sample must hold the tone's values.
capture="$1"
case="$2"
sox "$case/tone.wav" -t raw -e signed -b 16 -c 2 tone2.raw repeat 1
sox "$capture" -t raw -e signed -b 16 capture.raw
size=$(stat -c %s tone2.raw)
head -c "$size" capture.raw | cmp -s - tone2.raw && echo "capture: tone twice" || echo "capture: tone differs"
echo "non-zero bytes after it: $(tail -c +"$((size + 1))" capture.raw | tr -d '\000' | wc -c)"
sox "$case/tone.wav" -t raw tone.raw
sox saved.wav -t raw saved.raw
cmp -s tone.raw saved.raw && echo "saved: same values" || echo "saved: values differ"
rm -f tone2.raw capture.raw tone.raw saved.raw
