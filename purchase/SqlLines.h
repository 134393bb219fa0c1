#pragma once
#include "platform/db/SqlLines.h"

namespace purchase {
using db::lines;
} // namespace purchase
