/*
 * Splits a path just after its last separator: "/a/b.txt" gives "/a/" and "b.txt", "b.txt" an
 * empty Path.
 */
#include "core/TData.h"

#include "core/Encoding.h"

namespace sortena {

TData::TData(std::string_view fullPath)
{
    std::size_t sep = FindLastSeparator(fullPath);
    if (sep == std::string_view::npos) {
        Name = std::string(fullPath);
    } else {
        Path = std::string(fullPath.substr(0, sep + 1));
        Name = std::string(fullPath.substr(sep + 1));
    }
}

}  // namespace sortena
