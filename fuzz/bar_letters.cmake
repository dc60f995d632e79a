# The bar subroutines' letter-coded values, scanned with the host's number
# syntax: nothing is read outside the value, every result stays in its field.
tw_add_fuzz(NAME bar_letters SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bar_letters.cpp
  LIBS winbars32_core)
