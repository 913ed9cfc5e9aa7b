// The #ATTR constants moved to the command framework with the attribute registry; this name
// stays for the libraries that include it.
#pragma once

#include "lib/core/attribute_constants.h"
