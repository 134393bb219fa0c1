/*
 * Keeps one replaceable callback that opens an order, built on first use so load-time registration
 * can reach it.
 */
#include "host/session/OrderOpener.h"

namespace host {

namespace {
OrderOpener& opener()
{
    static OrderOpener o;
    return o;
}
} // namespace

void setOrderOpener(OrderOpener o) { opener() = std::move(o); }

bool hasOrderOpener() { return bool(opener()); }

void openOrder(double year, double number)
{
    if (opener())
        opener()(year, number);
}

} // namespace host
