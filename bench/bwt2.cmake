# The Bwt2 codec alone, without a host (bench/run_versus.sh sets it beside
# the same work through tarnhost and beside bzip2).
add_executable(bench_bwt2_codec ${CMAKE_CURRENT_SOURCE_DIR}/bwt2_codec.cpp)
target_link_libraries(bench_bwt2_codec PRIVATE codec platform)
