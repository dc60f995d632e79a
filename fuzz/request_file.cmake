# The reminder program's request file through the split, the selector, the
# event record (read back by the calendar) and the Outlook operations.
tw_add_fuzz(NAME request_file SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/request_file.cpp
  LIBS tarntooutlook_recording twcalendar_store)
