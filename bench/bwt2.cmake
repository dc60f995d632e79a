# Bwt2Pack and Bwt2Unpack through the substitute host, beside bzip2.
add_executable(bench_bwt2 ${CMAKE_CURRENT_SOURCE_DIR}/bwt2_bench.cpp)
target_link_libraries(bench_bwt2 PRIVATE host codec)
add_dependencies(bench_bwt2 blockio32a)
