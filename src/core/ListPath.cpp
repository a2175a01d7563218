/*
 * Turns a path into the form the list keeps and, for a path that names nothing, looks through the
 * folders for a name spelled alike. Both ask the file system, so the object remembers the working
 * folder, the resolved folders and the folder listings. What it remembers is never refreshed, so
 * one object suits one batch of paths, and later changes on disk can go unseen by it.
 */
#include "core/ListPath.h"

#include "core/NameMatch.h"
#include "platform/FileCopy.h"
#include "platform/PlanProbe.h"
#include "platform/System.h"

#include <filesystem>

namespace sortena {

namespace {

std::string CurrentFolder()
{
    std::error_code ec;
    // The overload with an error code does not throw; if the working folder cannot be read, the
    // root takes its place.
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
    // Declared outside the block because path becomes a view of this string and is read until the
    // return.
    std::string relative;
    if (path.empty() || path.front() != '/') {
        if (cwd_.empty())
            cwd_ = CurrentFolder();
        relative = Join(cwd_, path);
        path = relative;
    }
    const std::size_t slash = path.rfind('/');
    const std::string_view name = path.substr(slash + 1);
    // Such a path has no file name of its own to keep, so it is resolved whole, as a folder.
    if (name.empty() || name == "." || name == "..") {
        const std::string whole(path);
        const std::string real = platform::RealFolderPath(whole);
        return real.empty() ? std::filesystem::path(whole).lexically_normal().string() : real;
    }
    const std::string_view folder = slash == 0 ? std::string_view("/") : path.substr(0, slash);
    // A run of files from one folder skips the map lookup. The folder is never empty here, so the
    // empty initial value cannot match by mistake.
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
        // The recursion stores each parent too: after /a/b/c, resolving /a/b/d takes one look if
        // none of them is a link. It ends at the root or at a folder that has to be resolved
        // whole.
        real = Join(RealFolder(slash == 0 ? std::string("/") : folder.substr(0, slash)), name);
    } else {
        real = platform::RealFolderPath(folder);
        if (real.empty())
            real = std::filesystem::path(folder).lexically_normal().string();
    }
    // References to elements of an unordered_map survive its growth, so the returned one holds
    // while other folders are added.
    return folders_.emplace(folder, std::move(real)).first->second;
}

const ListPaths::Listing& ListPaths::Names(const std::string& folder)
{
    auto known = listings_.find(folder);
    if (known == listings_.end()) {
        Listing listing;
        auto take = [](std::unordered_map<std::u32string, std::string>& names, std::u32string key, const std::string& name) {
            // When the key is taken, emplace keeps the old name and reports added as false. An
            // empty string can mark the clash because no file name is empty, and a third such name
            // leaves it empty.
            const auto [at, added] = names.emplace(std::move(key), name);
            if (!added)
                at->second.clear();  // which one was meant cannot be told
        };
        for (const std::string& name : platform::FolderNames(folder)) {
            take(listing.Canonical, CanonicalKey(name), name);
            take(listing.Caseless, CaselessKey(name), name);
        }
        known = listings_.emplace(folder, std::move(listing)).first;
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
    // The folder may itself be misspelled, so it is looked up first, one part at a time from the
    // outermost one that is wrong. For /Music/Album/x where only /music/album exists, the calls
    // find /music, then /music/album, then look for x there.
    if (!platform::IsDirectory(folder)) {
        std::optional<std::string> found = FindLikeNamed(folder);
        if (!found)
            return std::nullopt;
        folder = std::move(*found);
    }
    const Listing& names = Names(folder);
    // A name that matches more than one file by composition is not looked up by case either.
    if (const auto match = names.Canonical.find(CanonicalKey(name)); match != names.Canonical.end())
        return match->second.empty() ? std::nullopt : std::optional<std::string>(Join(folder, match->second));
    if (const auto match = names.Caseless.find(CaselessKey(name)); match != names.Caseless.end() && !match->second.empty())
        return Join(folder, match->second);
    return std::nullopt;
}

void ResolveListPaths(std::vector<std::string>& paths)
{
    // One resolver for the whole batch, so that paths in the same folders share its lookups.
    ListPaths resolver;
    for (std::string& path : paths)
        path = resolver.Resolve(path);
}

}  // namespace sortena
