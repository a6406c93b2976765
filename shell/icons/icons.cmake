# The program's icon group, made from the six PNG images in group/ (ascending by size; image id
# i + 1 for the i-th) when the build is configured:
#   lumeta_icon_group        a library with the images and the group directory as compiled-in
#                            bytes (icon_group.h); the Linux program reads its icon from it
#   LUMETA_ICON_GROUP_RC     the same images and directory as resource statements, for
#                            resources/resources.cmake
# The artwork is drawn by generate.py; its output is checked in and not remade by the build.

set(LUMETA_ICON_SIZES 16 24 32 48 64 256)

# Appends the little-endian bytes of `value` (`count` bytes) to the list `out`.
function(_lumeta_append_le out value count)
  set(bytes ${${out}})
  foreach(i RANGE 1 ${count})
    math(EXPR byte "${value} & 255")
    math(EXPR value "${value} >> 8")
    list(APPEND bytes ${byte})
  endforeach()
  set(${out} ${bytes} PARENT_SCOPE)
endfunction()

function(_lumeta_icon_group)
  set(folder ${CMAKE_CURRENT_LIST_DIR})
  list(LENGTH LUMETA_ICON_SIZES count)
  set(directory "")
  _lumeta_append_le(directory 0 2)         # reserved
  _lumeta_append_le(directory 1 2)         # resource type: icon
  _lumeta_append_le(directory ${count} 2)  # image count
  set(arrays "")
  set(spans "")
  set(rc_images "")
  set(id 0)
  foreach(size IN LISTS LUMETA_ICON_SIZES)
    math(EXPR id "${id} + 1")
    set(png ${folder}/group/${size}x${size}.png)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${png})
    file(SIZE ${png} bytes)
    if(size EQUAL 256)
      set(dimension 0)
    else()
      set(dimension ${size})
    endif()
    _lumeta_append_le(directory ${dimension} 1)  # width
    _lumeta_append_le(directory ${dimension} 1)  # height
    _lumeta_append_le(directory 0 1)             # colour count: no palette
    _lumeta_append_le(directory 0 1)             # reserved
    _lumeta_append_le(directory 1 2)             # planes
    _lumeta_append_le(directory 32 2)            # bits per pixel
    _lumeta_append_le(directory ${bytes} 4)      # bytes in resource
    _lumeta_append_le(directory ${id} 2)         # image id

    file(READ ${png} hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
    string(APPEND arrays "constexpr std::uint8_t kImage${id}[] = {${hex}};\n")
    string(APPEND spans "kImage${id}, ")
    string(APPEND rc_images "${id} 3 \"${png}\"\n")
  endforeach()

  # The resource compiler takes raw data as 16-bit words.
  list(LENGTH directory length)
  math(EXPR last "${length} - 1")
  set(rc_words "")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR next "${i} + 1")
    list(GET directory ${i} low)
    list(GET directory ${next} high)
    math(EXPR word "${low} + (${high} << 8)")
    list(APPEND rc_words ${word})
  endforeach()
  list(JOIN rc_words ", " rc_words)

  list(JOIN directory ", " LUMETA_ICON_GROUP_DIRECTORY)
  set(LUMETA_ICON_GROUP_ARRAYS "${arrays}")
  set(LUMETA_ICON_GROUP_SPANS "${spans}")
  configure_file(${folder}/icon_group.cpp.in ${CMAKE_CURRENT_BINARY_DIR}/icon_group.cpp @ONLY)
  set(LUMETA_ICON_GROUP_RC "${rc_images}32512 14\nBEGIN\n  ${rc_words}\nEND" PARENT_SCOPE)
endfunction()

_lumeta_icon_group()

add_library(lumeta_icon_group STATIC ${CMAKE_CURRENT_BINARY_DIR}/icon_group.cpp)
target_include_directories(lumeta_icon_group PUBLIC ${CMAKE_CURRENT_LIST_DIR})
if(NOT LUMETA_WINDOWS)
  target_link_libraries(lumeta_shell PRIVATE lumeta_icon_group)
endif()
