// Builds without libcups reach no CUPS or IPP printer.
#include "platform/win/print/printers.h"

namespace twwin::print {

bool cups_available() { return false; }

std::vector<Printer> cups_printers() { return {}; }

int ipp_resolution(const Printer& /*printer*/) { return 0; }

bool deliver_to_ipp(const Printer& printer, const Job& /*job*/, std::string* error) {
  *error = "this build cannot reach the printer " + printer.name + ": it was made without libcups";
  return false;
}

}  // namespace twwin::print
