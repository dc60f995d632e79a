// Status codes of the automation layer, with the values the automation
// protocol gives them: negative is a failure.
#pragma once

#include <cstdint>

namespace t2o::automation {

using HResult = std::int32_t;

constexpr HResult hresult(std::uint32_t bits) { return static_cast<HResult>(bits); }

inline constexpr HResult kOk = 0;
inline constexpr HResult kMemberNotFound = hresult(0x80020003);      // DISP_E_MEMBERNOTFOUND
inline constexpr HResult kParamNotFound = hresult(0x80020004);       // DISP_E_PARAMNOTFOUND
inline constexpr HResult kTypeMismatch = hresult(0x80020005);        // DISP_E_TYPEMISMATCH
inline constexpr HResult kException = hresult(0x80020009);           // DISP_E_EXCEPTION
inline constexpr HResult kBadParamCount = hresult(0x8002000E);       // DISP_E_BADPARAMCOUNT
inline constexpr HResult kClassNotRegistered = hresult(0x80040154);  // REGDB_E_CLASSNOTREG
inline constexpr HResult kInvalidArgument = hresult(0x80070057);     // E_INVALIDARG
inline constexpr HResult kPointer = hresult(0x80004003);             // E_POINTER

inline bool failed(HResult status) { return status < 0; }

}  // namespace t2o::automation
