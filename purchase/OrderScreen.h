#pragma once
// Opening one purchase order for consultation from the follow-up: the header locked, items and schedule
// still maintained, the header saved through the close question.

namespace purchase {

// Checks that the user may use the order's company (an order of another company is never shown), shows the
// order screen modally and releases it when it closes.
void openOrderForConsultation(double year, double number);

} // namespace purchase
