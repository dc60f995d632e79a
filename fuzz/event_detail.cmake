# Arbitrary record text through the event dialog's opening rules and back
# through its record builder.
tw_add_fuzz(NAME event_detail SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/event_detail.cpp
  LIBS twcalendar_model)
