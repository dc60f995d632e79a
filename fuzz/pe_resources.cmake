# The PE resource reader on arbitrary files: whatever it loads, every leaf's
# data lies inside the file and every decoder copes with it.
tw_add_fuzz(NAME pe_resources SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/pe_resources.cpp LIBS peres)
