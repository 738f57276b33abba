# Writes a C++ source that compiles every file below DIST into the binary (.incbin) with a table
# of their paths. Run as: cmake -DDIST=<folder> -DOUT=<file.cpp> -DSYMBOL=<table name> -P ...
file(GLOB_RECURSE files RELATIVE "${DIST}" "${DIST}/*")
list(SORT files)
set(asm "")
set(decls "")
set(rows "")
set(index 0)
foreach(rel IN LISTS files)
  set(abs "${DIST}/${rel}")
  file(SHA256 "${abs}" digest)
  set(sym "${SYMBOL}_${index}")
  string(APPEND asm "    \".global ${sym}\\n.type ${sym}, @object\\n.balign 16\\n${sym}:\\n.incbin \\\"${abs}\\\"\\n.global ${sym}_end\\n${sym}_end:\\n\"  // ${digest}\n")
  string(APPEND decls "extern \"C\" const unsigned char ${sym}[], ${sym}_end[];\n")
  string(APPEND rows "    {\"/${rel}\", ${sym}, ${sym}_end},\n")
  math(EXPR index "${index} + 1")
endforeach()
if(index EQUAL 0)
  message(FATAL_ERROR "No files to embed in ${DIST}")
endif()
file(WRITE "${OUT}.tmp" "// Generated from ${DIST}; do not edit.
#include \"shell/assets.h\"

asm(\".section .rodata\\n\"
${asm}    \".previous\\n\");

${decls}
namespace {
const shell::Asset table[] = {
${rows}};
}  // namespace

shell::AssetTable ${SYMBOL}() { return table; }
")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${OUT}.tmp" "${OUT}")
file(REMOVE "${OUT}.tmp")
