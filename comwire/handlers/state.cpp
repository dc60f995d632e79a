/*
 * Holds the one LibraryState object, which state() returns by reference.
 */
#include "comwire/handlers/state.h"

namespace comwire {

namespace {
constinit LibraryState library_state;
}  // namespace

LibraryState& state() { return library_state; }

}  // namespace comwire
