#pragma once
// The value of a purchase item from its quantity, unit price, successive discounts, IPI and surcharge.
// Plain arithmetic in double precision, no rounding: the stored total is what the buyer saw.

namespace purchase {

struct ItemValues {
    double quantidade = 0;
    double valorUnitario = 0;
    double descontoPercentual = 0;
    double descontoPromocional = 0;
    double descontoOutros = 0;
    double percentualIpi = 0;
    double acrescimoPercentual = 0;
};

// The unit price after the three discounts, each taken from what the previous one left.
double netUnitPrice(const ItemValues& v);
// Item screen: IPI on the discounted price, the surcharge on top of the IPI, times the quantity.
double itemTotal(const ItemValues& v);
// Size-grade items have no surcharge: the discounted price plus IPI, times the quantity.
double sizeGradeItemTotal(const ItemValues& v);

} // namespace purchase
