# The login's arithmetic and hashing beside OpenSSL, and a whole login on
# loopback against the test peer; bench/run_srp.sh prints the table.
find_package(OpenSSL REQUIRED)
add_executable(bench_srp ${CMAKE_CURRENT_SOURCE_DIR}/srp_bench.cpp)
target_link_libraries(bench_srp PRIVATE comwire_core transfer_peer_lib OpenSSL::Crypto)
