# Arbitrary year files through the calendar's month grid and day list.
tw_add_fuzz(NAME month_view SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/month_view.cpp
  LIBS twcalendar_model)
