# The answer file of the scripted dialogs: any bytes either fail naming a line
# or give answers the dialogs can use.
tw_add_fuzz(NAME dialog_answers SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dialog_answers.cpp
  LIBS twwin_dialog_core)
