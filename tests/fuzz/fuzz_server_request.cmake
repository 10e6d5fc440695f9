# libFuzzer target for mindi-server's request validation; needs clang (-DCMAKE_CXX_COMPILER=clang++).
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_executable(fuzz_server_request tests/fuzz/fuzz_server_request.cpp server/request.cpp
    server/head_check.cpp)
  target_include_directories(fuzz_server_request PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(fuzz_server_request PRIVATE nlohmann_json::nlohmann_json)
  target_compile_options(fuzz_server_request PRIVATE -fsanitize=fuzzer,address,undefined -g)
  target_link_options(fuzz_server_request PRIVATE -fsanitize=fuzzer,address,undefined)
else()
  message(WARNING "MINDI_FUZZ needs clang; fuzz_server_request is not built")
endif()
