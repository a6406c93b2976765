# Turns data/dictionary.bin into a C++ source that defines the dictionary's bytes.
# cmake -DINPUT=<dictionary.bin> -DOUTPUT=<dictionary_data.cpp> -P embed_dictionary.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
if(NOT size EQUAL 122784)
  message(FATAL_ERROR "${INPUT}: ${size} bytes, expected 122784")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# One line of 32 bytes each keeps the generated file readable in a debugger.
string(REPEAT "0x[0-9a-f][0-9a-f]," 32 row)
string(REGEX REPLACE "(${row})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp" "// Generated from lib/brotli/data/dictionary.bin by embed_dictionary.cmake.\n"
     "#include \"dictionary.h\"\n\nnamespace brotli {\n\n"
     "const std::uint8_t kDictionaryData[kDictionarySize] = {\n${bytes}\n};\n\n}  // namespace brotli\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
