// The named subroutines of comwire.
#pragma once

#include <cstdint>

#include "addon/abi.h"

namespace comwire {

// Table 1: the password and dial-up.
std::int32_t TcpPasswd(addon::CallRecord* record);
std::int32_t RasConnect(addon::CallRecord* record);
std::int32_t RasPhBook(addon::CallRecord* record);

// Table 2: the transfer link.
std::int32_t TcpConnect(addon::CallRecord* record);
std::int32_t Torvi(addon::CallRecord* record);
std::int32_t TviStat(addon::CallRecord* record);
std::int32_t TviClk(addon::CallRecord* record);
std::int32_t TviSlot(addon::CallRecord* record);
std::int32_t TviBuff(addon::CallRecord* record);
std::int32_t TviAck(addon::CallRecord* record);

// Table 3: TCP streams.
std::int32_t Connect(addon::CallRecord* record);
std::int32_t TcpStrm(addon::CallRecord* record);
std::int32_t TcpRead(addon::CallRecord* record);
std::int32_t TcpBuff(addon::CallRecord* record);
std::int32_t TcpWrt(addon::CallRecord* record);
std::int32_t TcpShutdown(addon::CallRecord* record);
std::int32_t TcpSpec(addon::CallRecord* record);

}  // namespace comwire
