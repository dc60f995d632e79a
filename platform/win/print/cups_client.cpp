// CUPS and IPP printers through libcups. Every connection and every exchange
// has a bound, so a missing scheduler or a silent printer ends in an error,
// never a hang.
#include <cups/cups.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include "platform/win/print/printers.h"

namespace twwin::print {
namespace {

constexpr int kConnectMs = 3000;
constexpr double kExchangeSeconds = 15.0;
// Busy retries: up to 60 pauses of half a second, about 30 seconds of waiting besides the
// exchanges themselves.
constexpr int kBusyAttempts = 60;
constexpr auto kBusyPause = std::chrono::milliseconds(500);
constexpr const char* kPdf = "application/pdf";
constexpr const char* kCupsRaw = "application/vnd.cups-raw";
constexpr const char* kOctetStream = "application/octet-stream";

// Deleters for unique_ptr, so every return path closes the connection and frees the IPP message.
struct HttpClose {
  void operator()(http_t* http) const { httpClose(http); }
};
struct IppDelete {
  void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using Http = std::unique_ptr<http_t, HttpClose>;
using Ipp = std::unique_ptr<ipp_t, IppDelete>;

// Where a request for the printer goes.
struct Endpoint {
  std::string host;
  int port = 0;
  std::string uri;       // printer-uri
  std::string resource;  // the HTTP path
};

bool endpoint_of(const Printer& p, Endpoint* e) {
  if (p.kind == DeviceKind::kCups) {
    // A CUPS queue is reached through the configured scheduler and IPP port; its printer-uri names
    // localhost and the queue path whatever host that is.
    e->host = cupsServer();
    e->port = ippPort();
    e->uri = "ipp://localhost/printers/" + p.target;
    e->resource = "/printers/" + p.target;
    return true;
  }
  if (p.kind != DeviceKind::kIpp) return false;
  char scheme[32], user[256], host[256], resource[1024];
  int port = 0;
  // The target is split into scheme, user, host, port and path; a status below HTTP_URI_STATUS_OK
  // is an error and the call fails.
  if (httpSeparateURI(HTTP_URI_CODING_ALL, p.target.c_str(), scheme, sizeof scheme, user,
                      sizeof user, host, sizeof host, &port, resource,
                      sizeof resource) < HTTP_URI_STATUS_OK) {
    return false;
  }
  e->host = host;
  e->port = port;
  e->uri = p.target;
  e->resource = resource;
  return true;
}

// The timeout callback returns 0, which tells libcups to stop waiting, so an exchange with a
// silent peer ends after kExchangeSeconds.
int give_up(http_t* /*http*/, void* /*data*/) { return 0; }

Http connect(const std::string& host, int port) {
  // A blocking connection whose attempt is bounded by kConnectMs; null when the host cannot be
  // reached.
  Http http(httpConnect2(host.c_str(), port, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1,
                         kConnectMs, nullptr));
  if (http) httpSetTimeout(http.get(), kExchangeSeconds, give_up, nullptr);
  return http;
}

Ipp new_request(ipp_op_t op, const std::string& uri) {
  Ipp request(ippNewRequest(op));
  // An empty uri leaves printer-uri out, for requests addressed to the scheduler as a whole.
  if (!uri.empty()) {
    ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 uri.c_str());
  }
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  return request;
}

void ask_for(ipp_t* request, const std::vector<const char*>& names) {
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                static_cast<int>(names.size()), nullptr, names.data());
}

// cupsDoRequest takes the request.
Ipp exchange(http_t* http, Ipp request, const std::string& resource) {
  Ipp response(cupsDoRequest(http, request.release(), resource.c_str()));
  // Any status above IPP_STATUS_OK_CONFLICTING is dropped, so callers see null both when the
  // exchange fails and when the printer answers with an error.
  if (response && ippGetStatusCode(response.get()) > IPP_STATUS_OK_CONFLICTING) response.reset();
  return response;
}

int resolution_of(ipp_attribute_t* attr) {
  if (attr == nullptr || ippGetValueTag(attr) != IPP_TAG_RESOLUTION) return 0;
  int yres = 0;
  ipp_res_t units = IPP_RES_PER_INCH;
  const int xres = ippGetResolution(attr, 0, &yres, &units);
  if (xres <= 0) return 0;
  // Only the x resolution is used; per-centimetre values are converted, so 118 dots per cm becomes
  // lround(299.72), 300 dpi.
  return units == IPP_RES_PER_CM ? static_cast<int>(std::lround(xres * 2.54)) : xres;
}

std::string text_of(ipp_attribute_t* attr) {
  const char* s = attr == nullptr ? nullptr : ippGetString(attr, 0, nullptr);
  return s == nullptr ? std::string() : std::string(s);
}

// The raw format the printer takes: CUPS's own when offered, else plain bytes.
const char* raw_format(const Endpoint& e) {
  const Http http = connect(e.host, e.port);
  // Any failure along the way falls back to plain bytes.
  if (!http) return kOctetStream;
  Ipp request = new_request(IPP_OP_GET_PRINTER_ATTRIBUTES, e.uri);
  ask_for(request.get(), {"document-format-supported"});
  const Ipp response = exchange(http.get(), std::move(request), e.resource);
  ipp_attribute_t* formats =
      response ? ippFindAttribute(response.get(), "document-format-supported", IPP_TAG_MIMETYPE)
               : nullptr;
  if (formats != nullptr && ippContainsString(formats, kCupsRaw)) return kCupsRaw;
  return kOctetStream;
}

// Sends the job once; the printer's answer.
ipp_status_t print_once(http_t* http, const Endpoint& e, const Job& job, const char* format) {
  Ipp request = new_request(IPP_OP_PRINT_JOB, e.uri);
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr,
               job.name.c_str());
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
               format);
  // The length covers the request's own encoding as well as the document.
  http_status_t status = cupsSendRequest(http, request.get(), e.resource.c_str(),
                                         ippLength(request.get()) + job.bytes.size());
  constexpr std::size_t kPiece = 65536;
  // The document goes out in 64 KiB pieces while the server keeps answering continue: 150000 bytes
  // go as 65536, 65536 and 18928.
  for (std::size_t at = 0; status == HTTP_STATUS_CONTINUE && at < job.bytes.size(); at += kPiece) {
    const std::size_t n = std::min(kPiece, job.bytes.size() - at);
    status = cupsWriteRequestData(http, job.bytes.data() + at, n);
  }
  // A failed send reports libcups's last error instead of a printer answer.
  if (status != HTTP_STATUS_CONTINUE) return cupsLastError();
  const Ipp response(cupsGetResponse(http, e.resource.c_str()));
  return response ? ippGetStatusCode(response.get()) : cupsLastError();
}

}  // namespace

bool cups_available() { return true; }

std::vector<Printer> cups_printers() {
  std::vector<Printer> out;
  const Http http = connect(cupsServer(), ippPort());
  if (!http) return out;
  Ipp request = new_request(IPP_OP_CUPS_GET_PRINTERS, "");
  ask_for(request.get(), {"printer-name", "printer-info", "printer-location", "printer-state",
                          "printer-state-reasons", "printer-resolution-default"});
  const Ipp response = exchange(http.get(), std::move(request), "/");
  if (!response) return out;

  // The answer lists the printers one after another, each group ended by an attribute without a
  // name; finish stores the printer gathered so far at each separator and once more after the
  // loop, dropping any without a printer-name, then resets for the next.
  Printer p;
  // A printer that reports no state counts as idle.
  int state = kIppStateIdle;
  std::vector<std::string> reasons;
  const auto finish = [&] {
    if (!p.name.empty()) {
      p.kind = DeviceKind::kCups;
      p.target = p.name;
      p.status = status_from_ipp(state, reasons);
      out.push_back(std::move(p));
    }
    p = Printer{};
    state = kIppStateIdle;
    reasons.clear();
  };
  for (ipp_attribute_t* a = ippFirstAttribute(response.get()); a != nullptr;
       a = ippNextAttribute(response.get())) {
    const char* name = ippGetName(a);
    if (name == nullptr) {
      finish();
      continue;
    }
    // Only printer-group attributes are read; the operation attributes at the head of the answer
    // are skipped.
    if (ippGetGroupTag(a) != IPP_TAG_PRINTER) continue;
    const std::string_view n = name;
    if (n == "printer-name") p.name = text_of(a);
    if (n == "printer-info") p.comment = text_of(a);
    if (n == "printer-location") p.location = text_of(a);
    if (n == "printer-state") state = ippGetInteger(a, 0);
    if (n == "printer-resolution-default") p.dpi = resolution_of(a);
    if (n == "printer-state-reasons") {
      for (int i = 0; i < ippGetCount(a); ++i) {
        if (const char* r = ippGetString(a, i, nullptr)) reasons.emplace_back(r);
      }
    }
  }
  finish();

  // The default is asked on the same connection; if that exchange fails, is_default keeps the
  // value every Printer starts with.
  Ipp ask_default = new_request(IPP_OP_CUPS_GET_DEFAULT, "");
  ask_for(ask_default.get(), {"printer-name"});
  if (const Ipp def = exchange(http.get(), std::move(ask_default), "/")) {
    const std::string name = text_of(ippFindAttribute(def.get(), "printer-name", IPP_TAG_NAME));
    // Printers with empty names were dropped above, so a missing printer-name in the answer marks
    // none as default.
    for (Printer& printer : out) printer.is_default = printer.name == name;
  }
  return out;
}

int ipp_resolution(const Printer& printer) {
  Endpoint e;
  // 0 here means unknown: it comes back for printers that are neither CUPS nor IPP and for every
  // failed step.
  if (!endpoint_of(printer, &e)) return 0;
  const Http http = connect(e.host, e.port);
  if (!http) return 0;
  Ipp request = new_request(IPP_OP_GET_PRINTER_ATTRIBUTES, e.uri);
  ask_for(request.get(), {"printer-resolution-default"});
  const Ipp response = exchange(http.get(), std::move(request), e.resource);
  return response ? resolution_of(ippFindAttribute(response.get(), "printer-resolution-default",
                                                   IPP_TAG_RESOLUTION))
                  : 0;
}

bool deliver_to_ipp(const Printer& printer, const Job& job, std::string* error) {
  Endpoint e;
  if (!endpoint_of(printer, &e)) {
    *error = "not an IPP printer: " + printer.target;
    return false;
  }
  // Drawn jobs go as PDF; others first cost one more connection to ask which raw format the
  // printer accepts.
  const char* format = job.drawn ? kPdf : raw_format(e);
  // A printer that is busy with another job says so and hangs up; the job is
  // offered again for a while, as a queue would hold it.
  for (int attempt = 0;; ++attempt) {
    // A busy printer hangs up, so every attempt opens a new connection; failing to connect ends
    // the loop at once, even between retries.
    const Http http = connect(e.host, e.port);
    if (!http) {
      *error = "cannot reach the printer " + printer.name + " at " + e.host;
      return false;
    }
    const ipp_status_t status = print_once(http.get(), e, job, format);
    if (status <= IPP_STATUS_OK_CONFLICTING) return true;
    // attempt counts from 0 and is checked only after a busy answer, so a printer that stays busy
    // is sent the job 61 times, with 60 pauses between.
    if (status != IPP_STATUS_ERROR_BUSY || attempt == kBusyAttempts) {
      *error = "the printer " + printer.name + " refused the job: " + cupsLastErrorString();
      return false;
    }
    std::this_thread::sleep_for(kBusyPause);
  }
}

}  // namespace twwin::print
