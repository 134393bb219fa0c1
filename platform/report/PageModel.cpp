/*
 * Reads a rendered document back as text and band positions without drawing it; a page number
 * outside the document gives an empty list, not an error.
 */
#include "platform/report/PageModel.h"
#include <algorithm>

namespace report {

QStringList Document::texts(int page) const
{
    QStringList out;
    if (page < 0 || page >= pageCount()) return out;
    for (const auto& c : pages[page].commands)
        if (c.type == DrawCommand::Type::Text) out << c.text;
    return out;
}

QStringList Document::lines(int page) const
{
    QStringList out;
    if (page < 0 || page >= pageCount()) return out;
    std::vector<const DrawCommand*> t;
    for (const auto& c : pages[page].commands)
        if (c.type == DrawCommand::Type::Text) t.push_back(&c);
    // Tops up to 0.5 mm apart count as one line: texts at 10.0 and 10.4 go by left edge, those at
    // 10.0 and 10.6 by top.
    std::stable_sort(t.begin(), t.end(), [](auto* a, auto* b) {
        if (qAbs(a->rect.top() - b->rect.top()) > 0.5) return a->rect.top() < b->rect.top();
        return a->rect.left() < b->rect.left();
    });
    // Starts far above the page, so the first text opens a line before last() is used.
    double top = -1e9;
    for (auto* c : t) {
        if (qAbs(c->rect.top() - top) > 0.5) {
            out << c->text;
            top = c->rect.top();
        } else {
            out.last() += QStringLiteral(" | ") + c->text;
        }
    }
    return out;
}

std::vector<BandPlacement> Document::placements(const QString& band) const
{
    std::vector<BandPlacement> out;
    for (const auto& b : bands)
        if (b.band == band) out.push_back(b);
    return out;
}

} // namespace report
