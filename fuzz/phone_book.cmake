# The dial-up stand-in's readers on arbitrary files: the phone book either
# reads whole and writes back to the same entries, or is called damaged.
tw_add_fuzz(NAME phone_book SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/phone_book.cpp LIBS comwire_core)
