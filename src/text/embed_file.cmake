# Turns one file into a C++ source that defines a byte array and its size:
#   cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -DSYMBOL=<name> -P embed_file.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated at build time from ${INPUT}.\n"
  "#include <cstddef>\n#include <cstdint>\n"
  "namespace tembrovia::text {\n"
  "extern const uint8_t ${SYMBOL}[];\nextern const size_t ${SYMBOL}Size;\n"
  "alignas(16) const uint8_t ${SYMBOL}[] = {\n${bytes}};\n"
  "const size_t ${SYMBOL}Size = ${size};\n"
  "}  // namespace tembrovia::text\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
