// The lower layer.
#pragma once

inline int base() { return 1; }
