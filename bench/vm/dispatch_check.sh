#!/usr/bin/env bash
# Counts the indirect jumps in the interpreter loop's object code: with replicated dispatch
# every opcode handler ends in its own (about 55); a compiler that merged them leaves a few.
#   bench/vm/dispatch_check.sh [build-dir]      (default: build)
# Exits 1 when fewer than 40 remain.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$root/build}
object="$build/src/vm/CMakeFiles/tembrovia_vm.dir/interpreter.cpp.o"
[[ -f "$object" ]] || { echo "no $object: build the vm library first" >&2; exit 2; }
jumps=$(objdump -d --no-show-raw-insn "$object" |
  awk '/<_ZN9tembrovia7ExecuteEPNS_7VMStateE>:/,/^$/' | grep -cE 'jmp +\*' || true)
echo "indirect jumps in Execute: $jumps"
(( jumps >= 40 ))
