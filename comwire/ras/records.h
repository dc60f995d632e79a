// The records of the remote access service stand-in, in the shapes the
// dial-up subroutines use: each starts with its size, which the calls check.
#pragma once

#include <cstddef>
#include <cstdint>

namespace comwire::ras {

using DWORD = std::uint32_t;
using HRASCONN = std::uint32_t;  // a connection number; 0 is none

// Limits are in characters without the terminating NUL; each char array below is one longer to
// hold it. The phone book's text fields use the same limits through storable.
inline constexpr std::size_t kMaxEntryName = 256;
inline constexpr std::size_t kMaxDeviceType = 16;
inline constexpr std::size_t kMaxDeviceName = 128;
inline constexpr std::size_t kMaxPhoneNumber = 128;
inline constexpr std::size_t kMaxCallbackNumber = 128;
inline constexpr std::size_t kMaxAreaCode = 10;
inline constexpr std::size_t kMaxUserName = 256;
inline constexpr std::size_t kMaxPassword = 256;
inline constexpr std::size_t kMaxDomain = 15;

struct RASDEVINFOA {
  DWORD dwSize;
  char szDeviceType[kMaxDeviceType + 1];
  char szDeviceName[kMaxDeviceName + 1];
};

struct RASDIALPARAMSA {
  DWORD dwSize;
  char szEntryName[kMaxEntryName + 1];
  char szPhoneNumber[kMaxPhoneNumber + 1];
  char szCallbackNumber[kMaxCallbackNumber + 1];
  char szUserName[kMaxUserName + 1];
  char szPassword[kMaxPassword + 1];
  char szDomain[kMaxDomain + 1];
};

struct RASCONNA {
  DWORD dwSize;
  HRASCONN hrasconn;
  char szEntryName[kMaxEntryName + 1];
  char szDeviceType[kMaxDeviceType + 1];
  char szDeviceName[kMaxDeviceName + 1];
};

struct RASCONNSTATUSA {
  DWORD dwSize;
  DWORD rasconnstate;
  DWORD dwError;
  char szDeviceType[kMaxDeviceType + 1];
  char szDeviceName[kMaxDeviceName + 1];
};

// The entry: the fields the dial-up subroutines fill.
struct RASENTRYA {
  // RASENTRYA has no size constant; the calls compare dwSize with sizeof(RASENTRYA).
  DWORD dwSize;
  DWORD dwfOptions;
  DWORD dwCountryID;
  DWORD dwCountryCode;
  char szAreaCode[kMaxAreaCode + 1];
  char szLocalPhoneNumber[kMaxPhoneNumber + 1];
  DWORD dwfNetProtocols;
  char szDeviceType[kMaxDeviceType + 1];
  char szDeviceName[kMaxDeviceName + 1];
};

struct RASDIALDLG {
  DWORD dwSize;
  void* hwndOwner;
  DWORD dwFlags;
  std::int32_t xDlg;
  std::int32_t yDlg;
  DWORD dwSubEntry;
  DWORD dwError;
  std::uintptr_t reserved;
  std::uintptr_t reserved2;
};

// The sizes callers put in dwSize.
inline constexpr DWORD kDevInfoSize = 152;
// Each size is the members' total rounded up to a multiple of 4 for the DWORD alignment.
// RASDIALPARAMSA has 4 + 257 + 129 + 129 + 257 + 257 + 16 = 1049 bytes of members, hence 1052.
inline constexpr DWORD kDialParamsSize = 1052;
inline constexpr DWORD kConnSize = 412;
inline constexpr DWORD kConnStatusSize = 160;
inline constexpr DWORD kDialDlgSize = 36;
// These fail the build if a limit or a member changes the layout callers fill. For example,
// RASDEVINFOA's 4 + 17 + 129 = 150 bytes pad to 152.
static_assert(sizeof(RASDEVINFOA) == kDevInfoSize);
static_assert(sizeof(RASDIALPARAMSA) == kDialParamsSize);
static_assert(sizeof(RASCONNA) == kConnSize);
static_assert(sizeof(RASCONNSTATUSA) == kConnStatusSize);
#if UINTPTR_MAX == 0xFFFFFFFFu
// RASDIALDLG holds a pointer and two pointer-sized fields, so its nine 4-byte members make 36
// bytes only where pointers are 4 bytes.
static_assert(sizeof(RASDIALDLG) == kDialDlgSize);
#endif

}  // namespace comwire::ras
