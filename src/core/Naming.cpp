#include "core/Naming.h"

#include "core/CRuntime.h"
#include "core/Encoding.h"
#include "core/Translate.h"

#include <algorithm>
#include <unordered_map>

namespace sortena {

ListNumbering::ListNumbering(const NamingFormat& format, const EntryList& list)
    : initNum_(format.InitNum), span_(list.size())
{
    if (!format.PerCategory)
        return;
    places_.reserve(list.size());
    std::unordered_map<std::string_view, std::size_t> counts;
    span_ = 0;
    for (const EntryView entry : list) {
        std::size_t& count = counts[entry.Cate];
        places_.push_back(count++);
        span_ = std::max(span_, count);
    }
}

std::int64_t EntryNumber(std::int32_t initNum, std::size_t index)
{
    // A list longer than 2^62 entries cannot exist, so this sum cannot overflow.
    return static_cast<std::int64_t>(initNum) + static_cast<std::int64_t>(index);
}

std::string NumberText(std::int64_t number, std::int32_t digits)
{
    return FormatNumber(number, std::min(digits, MaxNumberWidth));
}

std::size_t NumberWidth(std::int64_t number, std::int32_t digits)
{
    // As NumberText writes it, counted without writing it: a run of a million entries asks this
    // for every entry before its confirmation.
    std::size_t length = number < 0 ? 2 : 1;
    for (std::uint64_t rest = number < 0 ? 0 - static_cast<std::uint64_t>(number) : static_cast<std::uint64_t>(number);
         rest >= 10; rest /= 10)
        ++length;
    return std::max<std::size_t>(length, static_cast<std::size_t>(std::clamp(digits, 0, MaxNumberWidth)));
}

namespace {

// The width the run's names sort by: that of its first number that is not negative.
std::size_t ReferenceWidth(std::int64_t first, std::int32_t digits)
{
    return NumberWidth(std::max<std::int64_t>(first, 0), digits);
}

}  // namespace

bool BreaksOrder(std::int64_t number, std::int64_t first, std::int32_t digits)
{
    return number < 0 || NumberWidth(number, digits) > ReferenceWidth(first, digits);
}

std::string BreaksOrderText(std::int64_t number, std::int64_t first, std::int32_t digits)
{
    const std::string text = NumberText(number, digits);
    if (number < 0)
        return Substitute(Tr("Naming", "並び順が崩れます: 番号 %1 は負の数です"), {text});
    // A name, not a call, as the count: lupdate 6.4 hangs on a call with a comma there.
    const std::size_t width = ReferenceWidth(first, digits);
    return Substitute(Tr("Naming", "並び順が崩れます: 番号 %1 は %n 桁に収まりません", nullptr, width), {text});
}

std::string OrderWarningText(const NamingFormat& format, std::size_t count, std::int32_t maxDigits)
{
    if (count == 0)
        return {};
    const std::int64_t first = EntryNumber(format.InitNum, 0);
    const std::int64_t last = EntryNumber(format.InitNum, count - 1);
    if (first < 0)
        return Substitute(Tr("Naming", "並び順が崩れます: 負の番号 (%1 など) は名前の順に並びません。"
                                       "初期値を 0 以上にしてください。"),
                          {NumberText(first, format.KetaNum)});
    if (BreaksOrder(last, first, format.KetaNum)) {
        // The first number that outgrows the width: the smallest one a digit wider.
        std::int64_t wider = 1;
        while (NumberWidth(wider, format.KetaNum) <= ReferenceWidth(first, format.KetaNum))
            wider *= 10;
        // Only two or more entries can outgrow the width, so the count of digits is the one that
        // needs a plural form.
        const std::size_t width = ReferenceWidth(first, format.KetaNum);
        // More digits than can be chosen: only a smaller start keeps the width.
        if (NumberWidth(last, 1) > static_cast<std::size_t>(std::max<std::int32_t>(maxDigits, 1)))
            return Substitute(Tr("Naming", "並び順が崩れます: %1 件では番号 %2 から先が %n 桁に収まりません。"
                                           "初期値を小さくしてください。", nullptr, width),
                              {std::to_string(count), NumberText(wider, format.KetaNum)});
        return Substitute(Tr("Naming", "並び順が崩れます: %1 件では番号 %2 から先が %n 桁に収まりません。"
                                       "桁数を増やしてください。", nullptr, width),
                          {std::to_string(count), NumberText(wider, format.KetaNum)});
    }
    return {};
}

std::string TargetName(const NamingFormat& format, const EntryView& entry, std::string_view numberText)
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
