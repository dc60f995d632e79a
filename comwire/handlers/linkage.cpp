// comwire's exported tables. Pure data: nothing runs when the library loads.
#include "addon/linkage.h"

#include "comwire/handlers/handlers.h"
#include "comwire/handlers/state.h"

namespace comwire {

// constinit: null at load time with no initializer running, until the host writes the handle.
constinit void* module_handle = nullptr;

namespace {

using addon::SubroutineEntry;

// Each table closes with a value-initialized entry.
constinit const SubroutineEntry kSessionSubroutines[] = {
    {"TcpConnect", &TcpConnect, 0x206, {}},
    {"TcpPasswd", &TcpPasswd, 0x207, {}},
    {"RasConnect", &RasConnect, 0x208, {}},
    {"RasPhBook", &RasPhBook, 0x209, {}},
    {},
};

constinit const SubroutineEntry kTransferSubroutines[] = {
    {"Torvi", &Torvi, 0x334, {}},
    {"TviAck", &TviAck, 0x335, {}},
    {"TviClk", &TviClk, 0x336, {}},
    {"TviBuff", &TviBuff, 0x338, {}},
    {"TviSlot", &TviSlot, 0x33a, {}},
    {"TviStat", &TviStat, 0x33b, {}},
    {},
};

// Entries are not in the order of their numbers: 0x389 follows 0x38b.
constinit const SubroutineEntry kStreamSubroutines[] = {
    {"Connect", &Connect, 0x387, {}}, {"TcpStrm", &TcpStrm, 0x388, {}},
    {"TcpRead", &TcpRead, 0x38a, {}}, {"TcpBuff", &TcpBuff, 0x38b, {}},
    {"TcpWrt", &TcpWrt, 0x389, {}},   {"TcpShutdown", &TcpShutdown, 0x393, {}},
    {"TcpSpec", &TcpSpec, 0x394, {}}, {},
};

}  // namespace
}  // namespace comwire

// Hands the host the address of module_handle and the three subroutine tables: session, transfer
// and stream, in that order.
TW_ADDON_LINKAGE(&comwire::module_handle, {addon::kind::kSubroutines, comwire::kSessionSubroutines},
                 {addon::kind::kSubroutines, comwire::kTransferSubroutines},
                 {addon::kind::kSubroutines, comwire::kStreamSubroutines})
