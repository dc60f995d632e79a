# The login fed arbitrary server replies: no crash, a known code, and never
# more than its three messages sent.
tw_add_fuzz(NAME login_replies SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/login_replies.cpp
  LIBS comwire_core)
