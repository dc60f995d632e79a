# The transfer link's receive side fed arbitrary bytes in arbitrary slices
# that cross the ring's end: no crash, indices in range, only checked frames.
tw_add_fuzz(NAME link_receive SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/link_receive.cpp
  LIBS comwire_core)
