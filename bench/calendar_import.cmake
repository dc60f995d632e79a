# The calendar's drop-file import of many records into a full year;
# bench/run_calendar_import.sh runs it for several counts.
add_executable(bench_calendar_import ${CMAKE_CURRENT_SOURCE_DIR}/calendar_import_bench.cpp)
target_link_libraries(bench_calendar_import PRIVATE twcalendar_store)
