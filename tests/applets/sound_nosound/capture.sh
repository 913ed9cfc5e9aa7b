# With sound off no output is opened, so no capture file is written.
test -e "$1" && echo "capture written" || echo "no capture"
