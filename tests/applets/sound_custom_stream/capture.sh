# Checks the custom stream's frames in the capture with sox, in the work folder: $1 is the
# capture file. The stream starts where the first non-silent frame lies minus its quarter
# second of silence; from there come 12000 silent frames, 132000 frames of the pattern
# (left ((k mod 400) - 200) * 100 at stream frame k, right the negation), then silence only.
sox "$1" -t dat capture.dat
awk 'NR > 2 {
  f = NR - 3
  l = int($2 * 32768 + ($2 < 0 ? -0.5 : 0.5)); r = int($3 * 32768 + ($3 < 0 ? -0.5 : 0.5))
  frames[f] = l " " r; n = f + 1
  if (first == "" && (l != 0 || r != 0)) first = f
}
END {
  start = first - 12000
  print "stream starts at frame", start
  bad = 0
  for (f = start; f < n; f++) {
    k = f - start
    if (k < 12000 || k >= 144000) want = "0 0"
    else { v = ((k % 400) - 200) * 100; want = v " " (-v) }
    if (frames[f] != want) { if (bad == 0) print "first difference at stream frame", k, ":", frames[f], "not", want; bad++ }
  }
  print "frames after the start", n - start, "differing", bad
}' capture.dat
rm -f capture.dat
