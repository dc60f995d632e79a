# The resource updater on arbitrary files: whatever it accepts and commits
# reads back with the reader, the new string block in it.
tw_add_fuzz(NAME pe_update SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/pe_update.cpp LIBS peres)
