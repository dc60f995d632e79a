# The reminder program's request file through the split, the selector and the
# event record, with the calendar reading the record back.
tw_add_fuzz(NAME request_file SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/request_file.cpp
  LIBS tarntooutlook_core twcalendar_store)
