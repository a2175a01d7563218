#include "core/ListPath.h"

#include "core/NameMatch.h"
#include "platform/FileCopy.h"
#include "platform/System.h"

#include <filesystem>

namespace sortena {

namespace {

std::string CurrentFolder()
{
    std::error_code ec;
    const std::filesystem::path cwd = std::filesystem::current_path(ec);
    return ec ? std::string("/") : cwd.string();
}

std::string Join(const std::string& folder, std::string_view name)
{
    std::string out = folder;
    if (out.empty() || out.back() != '/')
        out += '/';
    out += name;
    return out;
}

}  // namespace

std::string ListPaths::Resolve(std::string_view path)
{
    std::string absolute;
    if (!path.empty() && path.front() == '/') {
        absolute = path;
    } else {
        if (cwd_.empty())
            cwd_ = CurrentFolder();
        absolute = Join(cwd_, path);
    }
    const std::size_t slash = absolute.rfind('/');
    const std::string name = absolute.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") {
        const std::string real = platform::RealFolderPath(absolute);
        return real.empty() ? std::filesystem::path(absolute).lexically_normal().string() : real;
    }
    const std::string folder = slash == 0 ? std::string("/") : absolute.substr(0, slash);
    auto known = folders_.find(folder);
    if (known == folders_.end()) {
        std::string real = platform::RealFolderPath(folder);
        if (real.empty())
            real = std::filesystem::path(folder).lexically_normal().string();
        known = folders_.emplace(folder, std::move(real)).first;
    }
    return Join(known->second, name);
}

const std::vector<ListPaths::Listed>& ListPaths::Names(const std::string& folder)
{
    auto known = listings_.find(folder);
    if (known == listings_.end()) {
        std::vector<Listed> listed;
        for (std::string& name : platform::FolderNames(folder)) {
            std::u32string canonical = CanonicalKey(name);
            std::u32string caseless = CaselessKey(name);
            listed.push_back({std::move(name), std::move(canonical), std::move(caseless)});
        }
        known = listings_.emplace(folder, std::move(listed)).first;
    }
    return known->second;
}

std::optional<std::string> ListPaths::FindLikeNamed(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash + 1 == path.size())
        return std::nullopt;
    std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
    const std::string_view name = std::string_view(path).substr(slash + 1);
    if (name == "." || name == "..")
        return std::nullopt;
    if (!platform::IsDirectory(folder)) {
        std::optional<std::string> found = FindLikeNamed(folder);
        if (!found)
            return std::nullopt;
        folder = std::move(*found);
    } else if (platform::PathExists(path)) {
        return path;  // an upper folder was found under another name, and this part is as written
    }
    const std::vector<Listed>& names = Names(folder);
    for (const bool caseless : {false, true}) {
        const std::u32string wanted = caseless ? CaselessKey(name) : CanonicalKey(name);
        const std::string* match = nullptr;
        int matches = 0;
        for (const Listed& candidate : names) {
            if ((caseless ? candidate.Caseless : candidate.Canonical) == wanted) {
                match = &candidate.Name;
                ++matches;
            }
        }
        if (matches == 1)
            return Join(folder, *match);
        if (matches > 1)
            return std::nullopt;  // which one was meant cannot be told
    }
    return std::nullopt;
}

void ResolveListPaths(std::vector<std::string>& paths)
{
    ListPaths resolver;
    for (std::string& path : paths)
        path = resolver.Resolve(path);
}

}  // namespace sortena
