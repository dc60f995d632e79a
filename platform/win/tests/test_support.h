// Helpers shared by the window layer's tests: a class whose procedure logs
// the messages it gets and can be told how to answer some of them.
#pragma once

#include <string>
#include <vector>

#include "platform/win/twwin.h"

namespace twwin::wintest {

struct Logged {
  HWND hwnd;
  UINT msg;
  WPARAM wp;
  LPARAM lp;
};

// Every message the logging class received, in order.
std::vector<Logged>& message_log();
// Copies of the CREATESTRUCTA of every WM_NCCREATE and WM_CREATE, with the
// window name they carried.
struct Created {
  HWND hwnd;
  UINT msg;
  CREATESTRUCTA cs;
  std::string name;
};
std::vector<Created>& create_log();
// What WM_CREATE returns (0 or -1) for the next windows of the class.
void set_create_result(LRESULT result);
// Registers the logging class once under `name` with the given extra bytes.
ATOM register_logging_class(const char* name, int wnd_extra = 0);
HINSTANCE test_instance();
// Messages of one window, by number, leaving out the noise of painting.
std::vector<UINT> messages_of(HWND hwnd);

}  // namespace twwin::wintest
