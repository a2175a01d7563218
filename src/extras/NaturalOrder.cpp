/*
 * Builds one collation key per string and then sorts indices by those keys, so the strings stay in
 * place while they are compared. The same collator settings feed both the ranking and the sort, so
 * the two agree on which names are equal. Only the sort goes on to tell such names apart, by their
 * bytes.
 */
#include "extras/NaturalOrder.h"

#include <QCollator>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <numeric>

namespace sortena {

namespace {

QCollator NameCollator()
{
    // The C locale compares bytes and knows no numbers: the tool's own language serves then.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::Japanese, QLocale::Japan);
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

}  // namespace

std::vector<QCollatorSortKey> NaturalSortKeys(const std::vector<std::string>& texts)
{
    const QCollator collator = NameCollator();
    std::vector<QCollatorSortKey> keys;
    keys.reserve(texts.size());
    for (const std::string& t : texts)
        keys.push_back(collator.sortKey(QString::fromStdString(t)));
    return keys;
}

std::vector<std::size_t> NaturalRanks(const std::vector<std::string>& names)
{
    const std::vector<QCollatorSortKey> keys = NaturalSortKeys(names);
    std::vector<std::size_t> order(names.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    // An unstable sort is enough here: indices with equal keys may land in either order, since
    // they get the same rank below.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a].compare(keys[b]) < 0; });
    std::vector<std::size_t> ranks(names.size());
    std::size_t rank = 0;
    for (std::size_t k = 0; k < order.size(); ++k) {
        // The rank moves on only when the key differs from its neighbour's, and then jumps to the
        // position. Sorted keys x, x, y give ranks 0, 0, 2, so 1 is skipped.
        if (k > 0 && keys[order[k - 1]].compare(keys[order[k]]) != 0)
            rank = k;
        ranks[order[k]] = rank;
    }
    return ranks;
}

void SortNatural(std::vector<std::string>& names)
{
    const std::vector<QCollatorSortKey> keys = NaturalSortKeys(names);
    std::vector<std::size_t> order(names.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    // Names the collation takes as equal keep their byte order, so a listing never changes by chance.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int c = keys[a].compare(keys[b]);
        return c != 0 ? c < 0 : names[a] < names[b];
    });
    // The comparison above reads names, so the strings are moved out only once the order is final.
    // Each index occurs once in order, so no string is moved twice.
    std::vector<std::string> sorted;
    sorted.reserve(names.size());
    for (std::size_t i : order)
        sorted.push_back(std::move(names[i]));
    names = std::move(sorted);
}

}  // namespace sortena
