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
    std::string relative;
    if (path.empty() || path.front() != '/') {
        if (cwd_.empty())
            cwd_ = CurrentFolder();
        relative = Join(cwd_, path);
        path = relative;
    }
    const std::size_t slash = path.rfind('/');
    const std::string_view name = path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") {
        const std::string whole(path);
        const std::string real = platform::RealFolderPath(whole);
        return real.empty() ? std::filesystem::path(whole).lexically_normal().string() : real;
    }
    const std::string_view folder = slash == 0 ? std::string_view("/") : path.substr(0, slash);
    if (folder != lastFolder_) {
        lastFolder_ = folder;
        lastResolved_ = RealFolder(lastFolder_);
    }
    return Join(lastResolved_, name);
}

const std::string& ListPaths::RealFolder(const std::string& folder)
{
    if (const auto known = folders_.find(folder); known != folders_.end())
        return known->second;
    // A folder that is no link, under a resolved parent, is the parent's path with its name: one
    // look for each new folder, where resolving it whole looks at every part of its path.
    std::string real;
    const std::size_t slash = folder.rfind('/');
    const std::string_view name = std::string_view(folder).substr(slash == std::string::npos ? 0 : slash + 1);
    if (folder == "/") {
        real = folder;
    } else if (slash != std::string::npos && !name.empty() && name != "." && name != ".." &&
               platform::IsDirectoryNotLink(folder)) {
        real = Join(RealFolder(slash == 0 ? std::string("/") : folder.substr(0, slash)), name);
    } else {
        real = platform::RealFolderPath(folder);
        if (real.empty())
            real = std::filesystem::path(folder).lexically_normal().string();
    }
    return folders_.emplace(folder, std::move(real)).first->second;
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
