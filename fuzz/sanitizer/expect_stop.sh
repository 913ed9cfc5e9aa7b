#!/bin/sh
# Runs the fuzz target $1 on one input that overflows: it must stop with the sanitizer's
# report and a failing status.
input=$(mktemp) || exit 1
printf x > "$input"
output=$("$1" "$input" 2>&1)
status=$?
rm -f "$input"
printf '%s\n' "$output"
[ "$status" -ne 0 ] && printf '%s' "$output" | grep -q "runtime error" &&
  ! printf '%s' "$output" | grep -q "went on after"
