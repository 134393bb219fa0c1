#pragma once
// Fixed word lists of the demo data: Brazilian company names, cities, people and the material catalogue.
#include <vector>

namespace erpdb::demo {

struct City {
    const char* name;
    const char* uf;
    const char* ddd;
};

struct GroupSpec {
    const char* name;
    std::vector<const char*> bases;      // material names without the variant
    std::vector<const char*> variants;   // appended after a blank
    const char* unit;
    double minPrice, maxPrice;
};

struct FamilySpec {
    const char* name;
    bool lots;           // bought in lots with expiry dates
    char kind;           // 'M', 'S' (service) or 'P' (by size)
    double ipi;          // usual IPI rate, percent
    std::vector<GroupSpec> groups;
};

const std::vector<City>& cities();
const std::vector<const char*>& supplierWords();     // sector words: "Parafusos", "Tecelagem"...
const std::vector<const char*>& placeWords();        // "Catarinense", "do Vale", "Bandeirantes"...
const std::vector<const char*>& familyNames();       // "Andrade", "Schmitt"...
const std::vector<const char*>& firstNames();
const std::vector<const char*>& streets();
const std::vector<FamilySpec>& catalog();
const std::vector<const char*>& followUpRemarks();   // sentences of follow-up observations
const std::vector<const char*>& writeOffReasons();   // at most 30 characters, upper case

} // namespace erpdb::demo
