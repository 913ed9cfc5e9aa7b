// The byte-order helpers moved to common/byte_order.h; this name stays for the file layer.
#pragma once

#include "common/byte_order.h"
