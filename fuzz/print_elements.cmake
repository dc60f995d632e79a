# Form elements of any length and content drawn onto a canvas that checks
# every text it is given lies inside the element; font descriptions scanned.
tw_add_fuzz(NAME print_elements SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/print_elements.cpp
  LIBS winbars32_core)
