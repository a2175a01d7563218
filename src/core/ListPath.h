// The one rule for a path that enters the list, wherever it comes from (sortena-copy's arguments,
// the add dialog, a drop, a playlist's entries): made absolute, its folder resolved as the kernel
// resolves it (symbolic links, "." and ".."), the file's own name kept. So the folder column, the
// sorts and the run all see a path that exists: "a/link/../x" is the x beside the link's target,
// not a/x.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sortena {

class ListPaths {
public:
    // The path a file is listed under. Where its folder cannot be resolved (it is missing), the
    // absolute path with "." and ".." taken away by their letters.
    std::string Resolve(std::string_view path);

    // For a path that names nothing: the one file (or folder) whose path differs from it only in
    // composition (NFC against NFD), else only in letter case, part by part. Nothing when there is
    // no such name or more than one.
    std::optional<std::string> FindLikeNamed(const std::string& path);

private:
    // A folder's names by their keys; an empty name where more than one name has the key.
    struct Listing {
        std::unordered_map<std::u32string, std::string> Canonical;  // CanonicalKey
        std::unordered_map<std::u32string, std::string> Caseless;   // CaselessKey
    };
    const Listing& Names(const std::string& folder);
    const std::string& RealFolder(const std::string& folder);

    std::string cwd_;
    std::string lastFolder_, lastResolved_;  // entries mostly come folder by folder
    std::unordered_map<std::string, std::string> folders_;               // folder as given → resolved
    std::unordered_map<std::string, Listing> listings_;
};

// The paths as the list takes them (ListPaths::Resolve), in place.
void ResolveListPaths(std::vector<std::string>& paths);

}  // namespace sortena
