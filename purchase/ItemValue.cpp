/*
 * Works out an item's price and totals by applying percentages one after another to the running
 * price.
 */
#include "purchase/ItemValue.h"

namespace purchase {

double netUnitPrice(const ItemValues& v)
{
    double p = v.valorUnitario;
    // With 100 and discounts of 10, 10 and 5 percent, p goes 90, 81, 76.95, not 75.
    p -= p * v.descontoPercentual / 100;
    p -= p * v.descontoPromocional / 100;
    p -= p * v.descontoOutros / 100;
    return p;
}

double itemTotal(const ItemValues& v)
{
    double p = netUnitPrice(v);
    p += p * v.percentualIpi / 100;
    return v.quantidade * (p + p * v.acrescimoPercentual / 100);
}

double sizeGradeItemTotal(const ItemValues& v)
{
    const double p = netUnitPrice(v);
    return v.quantidade * (p + p * v.percentualIpi / 100);
}

} // namespace purchase
