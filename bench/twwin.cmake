# The window layer: rendering a screen of 200 windows beside cairo playing the
# same display list, and messages beside direct calls (bench/run_twwin.sh).
add_executable(bench_twwin ${CMAKE_CURRENT_SOURCE_DIR}/twwin_bench.cpp)
target_include_directories(bench_twwin PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(bench_twwin PRIVATE twwin)
