#pragma once
// Runs a write on "Data_Base" all or nothing: inside the caller's transaction when one is open, else in one
// of its own that is committed at the end and rolled back when the write throws.
#include <functional>

namespace followup {

void inTransaction(const std::function<void()>& write);

} // namespace followup
