# The window layer's printer table.
tw_add_fuzz(NAME printer_table SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/printer_table.cpp
  LIBS twwin_print_core)
