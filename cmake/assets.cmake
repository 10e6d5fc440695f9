# The build's asset folder, next to the executable: every SVG under assets/ rasterised to BMP at
# its own size (plus the extra sizes listed in assets/picture_sizes.txt), every other file copied.
# New art needs no edit here: the glob is checked again at every build.
set(MINDI_ASSETS_DIR ${CMAKE_BINARY_DIR}/assets)
set(MINDI_ASSETS_SOURCE ${CMAKE_SOURCE_DIR}/assets)

add_executable(mindi_rasterise tools/rasterise.cpp)
target_link_libraries(mindi_rasterise PRIVATE SDL2::SDL2 SDL2_image::SDL2_image)

# Older build folders linked the source assets here: writing through that link would fill the
# source tree with build output.
if(IS_SYMLINK ${MINDI_ASSETS_DIR})
  file(REMOVE ${MINDI_ASSETS_DIR})
endif()

# "cards/face.svg 220x308 330x462": extra sizes where a scene draws a picture larger than its own.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${MINDI_ASSETS_SOURCE}/picture_sizes.txt)
file(STRINGS ${MINDI_ASSETS_SOURCE}/picture_sizes.txt size_lines REGEX "^[^#]")
foreach(line IN LISTS size_lines)
  string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
  list(POP_FRONT fields name)
  foreach(size IN LISTS fields)
    if(NOT size MATCHES "^[0-9]+x[0-9]+$")
      message(FATAL_ERROR "assets/picture_sizes.txt: bad size '${size}' for ${name}")
    endif()
  endforeach()
  if(NOT EXISTS ${MINDI_ASSETS_SOURCE}/${name})
    message(FATAL_ERROR "assets/picture_sizes.txt: no picture ${name}")
  endif()
  set(extra_sizes_${name} ${fields})
endforeach()

file(GLOB_RECURSE asset_files CONFIGURE_DEPENDS RELATIVE ${MINDI_ASSETS_SOURCE} ${MINDI_ASSETS_SOURCE}/*)
list(FILTER asset_files EXCLUDE REGEX "(^|/)README\\.md$|^picture_sizes\\.txt$|^locale/.*\\.pot?$")
list(SORT asset_files)
set(asset_outputs)
set(picture_lines)
set(line_dir ${CMAKE_BINARY_DIR}/CMakeFiles/mindi_pictures)
foreach(rel IN LISTS asset_files)
  set(src ${MINDI_ASSETS_SOURCE}/${rel})
  if(rel MATCHES "\\.svg$")
    string(REGEX REPLACE "\\.svg$" "" base ${rel})
    set(outs ${MINDI_ASSETS_DIR}/${base}.bmp)
    foreach(size IN LISTS extra_sizes_${rel})
      list(APPEND outs ${MINDI_ASSETS_DIR}/${base}@${size}.bmp)
    endforeach()
    set(line_file ${line_dir}/${base}.line)
    get_filename_component(out_dir ${MINDI_ASSETS_DIR}/${base} DIRECTORY)
    get_filename_component(line_sub ${line_file} DIRECTORY)
    add_custom_command(OUTPUT ${outs} ${line_file}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir} ${line_sub}
      COMMAND mindi_rasterise ${src} ${MINDI_ASSETS_DIR}/${base} ${line_file} ${rel} ${extra_sizes_${rel}}
      DEPENDS ${src} mindi_rasterise
      COMMENT "Rasterising ${rel}" VERBATIM)
    list(APPEND asset_outputs ${outs})
    list(APPEND picture_lines ${line_file})
  else()
    add_custom_command(OUTPUT ${MINDI_ASSETS_DIR}/${rel}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${src} ${MINDI_ASSETS_DIR}/${rel}
      DEPENDS ${src} VERBATIM)
    list(APPEND asset_outputs ${MINDI_ASSETS_DIR}/${rel})
  endif()
endforeach()

add_custom_command(OUTPUT ${MINDI_ASSETS_DIR}/pictures.txt
  COMMAND mindi_rasterise --join ${MINDI_ASSETS_DIR}/pictures.txt ${picture_lines}
  DEPENDS ${picture_lines} mindi_rasterise
  COMMENT "Writing the picture list" VERBATIM)
# The translations, compiled: assets/locale/hi.po -> locale/hi.mo (read by platform/catalogue.cpp).
# --check fails the build on a broken format string or header.
find_program(MINDI_MSGFMT msgfmt REQUIRED)
file(GLOB po_files CONFIGURE_DEPENDS ${MINDI_ASSETS_SOURCE}/locale/*.po)
foreach(po IN LISTS po_files)
  get_filename_component(code ${po} NAME_WE)
  set(mo ${MINDI_ASSETS_DIR}/locale/${code}.mo)
  add_custom_command(OUTPUT ${mo}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${MINDI_ASSETS_DIR}/locale
    COMMAND ${MINDI_MSGFMT} --check -o ${mo} ${po}
    DEPENDS ${po} COMMENT "Compiling locale/${code}.po" VERBATIM)
  list(APPEND asset_outputs ${mo})
endforeach()

# The faces of Hindi and Gujarati, from Debian's fonts-noto-core: just the four the text cache
# opens (platform/sdl/text_cache.cpp), copied so a phone build carries them too.
foreach(face NotoSansDevanagari-Regular NotoSansDevanagari-Bold NotoSansGujarati-Regular NotoSansGujarati-Bold)
  find_file(MINDI_FONT_${face} ${face}.ttf PATHS /usr/share/fonts/truetype/noto /usr/share/fonts/noto
    /usr/share/fonts/google-noto NO_DEFAULT_PATH)
  if(NOT MINDI_FONT_${face})
    message(FATAL_ERROR "${face}.ttf not found: install fonts-noto-core (tools/setup-debian.sh)")
  endif()
  add_custom_command(OUTPUT ${MINDI_ASSETS_DIR}/fonts/${face}.ttf
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${MINDI_FONT_${face}} ${MINDI_ASSETS_DIR}/fonts/${face}.ttf
    DEPENDS ${MINDI_FONT_${face}} VERBATIM)
  list(APPEND asset_outputs ${MINDI_ASSETS_DIR}/fonts/${face}.ttf)
endforeach()

add_custom_target(mindi_assets ALL DEPENDS ${asset_outputs} ${MINDI_ASSETS_DIR}/pictures.txt)
