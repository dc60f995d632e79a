# The calendar's event store over arbitrary year files and drop files.
tw_add_fuzz(NAME event_store SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/event_store.cpp
  LIBS twcalendar_store)
