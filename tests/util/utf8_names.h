// Test helper: narrow literals in tests are CP932 bytes, so disk names (UTF-8) are written as u8"".
#pragma once

#include "support/script.h"
