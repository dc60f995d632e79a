# The menu-template reader.
tw_add_fuzz(NAME menu_template SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/menu_template.cpp LIBS peres)
