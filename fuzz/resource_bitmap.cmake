# The bitmap-resource decoder (device-independent bitmaps of every depth).
tw_add_fuzz(NAME resource_bitmap SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/resource_bitmap.cpp LIBS peres)
