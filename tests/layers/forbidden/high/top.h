// The upper layer uses the lower one.
#pragma once

#include "low/base.h"

inline int top() { return base() + 1; }
