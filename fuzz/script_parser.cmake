# tarnhost's script parser on arbitrary files: an error message or a tree.
tw_add_fuzz(NAME script_parser SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/script_parser.cpp
  LIBS tarnhost_cli)
