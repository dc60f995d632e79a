# The transfer link's throughput beside a plain TCP copy; bench/run_transfer.sh
# prints the table (with the test peer and the ready script through tarnhost).
add_executable(bench_transfer ${CMAKE_CURRENT_SOURCE_DIR}/transfer_bench.cpp)
target_link_libraries(bench_transfer PRIVATE comwire_core blockio_core platform)
