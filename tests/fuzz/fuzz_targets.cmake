# Every tests/fuzz/fuzz_*.cpp is a libFuzzer target of its own name, in <build>/fuzz/. A target
# that needs more than the game's libraries brings <name>.cmake beside its source, which
# defines it; the rest link mindi_app.
#   fuzz_server_request  the reference server's request parsing (fuzz_server_request.cmake)
#   fuzz_server_reply    the game-server client's reply parser
add_custom_target(mindi_fuzz_all)
file(GLOB MINDI_FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/fuzz_*.cpp)
foreach(source ${MINDI_FUZZ_SOURCES})
  get_filename_component(name ${source} NAME_WE)
  if(EXISTS ${CMAKE_SOURCE_DIR}/tests/fuzz/${name}.cmake)
    include(${CMAKE_SOURCE_DIR}/tests/fuzz/${name}.cmake)
  else()
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE mindi_app)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  endif()
  if(TARGET ${name})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    add_dependencies(mindi_fuzz_all ${name})
  endif()
endforeach()
