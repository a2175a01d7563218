#include "core/Naming.h"

#include "core/CRuntime.h"
#include "core/Encoding.h"

#include <algorithm>

namespace sortena {

std::int64_t EntryNumber(std::int32_t initNum, std::size_t index)
{
    // A list longer than 2^62 entries cannot exist, so this sum cannot overflow.
    return static_cast<std::int64_t>(initNum) + static_cast<std::int64_t>(index);
}

std::string NumberText(std::int64_t number, std::int32_t digits)
{
    return FormatNumber(number, std::min(digits, MaxNumberWidth));
}

std::string TargetName(const NamingFormat& format, const TData& entry, std::string_view numberText)
{
    std::string name;
    name.reserve(format.PreStr.size() + entry.Cate.size() + numberText.size() + format.PstStr.size() +
                 entry.Name.size());
    name += format.PreStr;
    name += entry.Cate;
    name += numberText;
    name += format.PstStr;
    name += entry.Name;
    return name;
}

std::string OutputDirectory(std::string_view outDirText, char separator)
{
    std::string dir(outDirText);
    if (!EndsWithSeparator(dir))
        dir += separator;
    return dir;
}

bool IsAllowedFileName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    if (name.find('\0') != std::string_view::npos)
        return false;
    return FindLastSeparator(name) == std::string_view::npos;
}

}  // namespace sortena
