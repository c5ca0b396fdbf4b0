# brelvik_embed(<target> <symbol> <file>): compiles the file's bytes into <target> as
# brelvik::embedded::<symbol> (const unsigned char[]) and <symbol>_size. Include this file in the
# folder that calls it: the interpreter's imported target is visible there only.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
function(brelvik_embed target symbol file)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/generated/embed_${symbol}.cpp")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/cmake/tools/embed_file.py" "${file}" "${out}" "${symbol}"
    DEPENDS "${file}" "${PROJECT_SOURCE_DIR}/cmake/tools/embed_file.py"
    COMMENT "Embedding ${file}")
  target_sources(${target} PRIVATE "${out}")
endfunction()
