#pragma once
// How the follow-up opens one purchase order: the order screen's layer registers its opener at load (and
// the unload forgets it), so the follow-up needs no knowledge of that screen.
#include <functional>

namespace host {

// Opens the order for consultation, modally; returns when the order screen has closed.
using OrderOpener = std::function<void(double year, double number)>;
void setOrderOpener(OrderOpener opener);
bool hasOrderOpener();
// Runs the registered opener (nothing when none is registered).
void openOrder(double year, double number);

} // namespace host
