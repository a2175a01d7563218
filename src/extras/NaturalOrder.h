// Names in the order people read them: the numbers in them as numbers ("曲2" before "曲10", with
// full-width digits too), the rest by the collation of the user's locale.
#pragma once

#include <QCollatorSortKey>

#include <cstddef>
#include <string>
#include <vector>

namespace sortena {

// One sort key per text, to compare many times cheaply.
std::vector<QCollatorSortKey> NaturalSortKeys(const std::vector<std::string>& texts);

// Each name's place in natural order; names the collation takes as equal get the same place.
std::vector<std::size_t> NaturalRanks(const std::vector<std::string>& names);

// The names in natural order.
void SortNatural(std::vector<std::string>& names);

}  // namespace sortena
