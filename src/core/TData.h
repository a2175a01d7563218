// One entry of the file list as a value of its own: a source file split into its directory and name,
// and its category. The list itself holds its entries compactly (EntryList); a TData is what an entry
// is built from and handed around in.
#pragma once

#include <string>
#include <string_view>

namespace sortena {

inline constexpr const char* DefaultCategory = "AA";

class TData {
public:
    std::string Path;  // directory with its trailing separator; empty when the path had none
    std::string Name;  // everything after the last separator
    std::string Cate = DefaultCategory;

    TData() = default;
    // Splits at the last '/'; Path + Name gives back fullPath.
    explicit TData(std::string_view fullPath);
    TData(std::string path, std::string name, std::string cate)
        : Path(std::move(path)), Name(std::move(name)), Cate(std::move(cate)) {}

    std::string FullPath() const { return Path + Name; }

    bool operator==(const TData&) const = default;
};

}  // namespace sortena
