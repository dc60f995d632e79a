# A link core in session fed arbitrary peer bytes, with its slots stepped and
# its completed chunks taken as a script would: no crash, indices in range,
# no chunk longer than its buffer.
tw_add_fuzz(NAME link_session SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/link_session.cpp
  LIBS comwire_core)
