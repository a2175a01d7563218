#include "core/UpdatePlan.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace sortena::core {

namespace {

// The source as one key: the path cannot hold a NUL, so none is mistaken for another.
std::string Key(const SourceState& s)
{
    std::string key = s.Path;
    key += '\0';
    key += std::to_string(s.Size);
    key += '\0';
    key += std::to_string(s.MtimeNs);
    key += '\0';
    key += s.Recipe;
    return key;
}

}  // namespace

std::size_t UpdatePlan::Count(UpdateAction action) const
{
    return static_cast<std::size_t>(
        std::count_if(Steps.begin(), Steps.end(), [action](const UpdateStep& s) { return s.Action == action; }));
}

UpdatePlan PlanUpdate(const std::vector<UpdateTarget>& targets, const std::vector<FolderFile>& folder,
                      bool keepRemoved)
{
    UpdatePlan plan;
    plan.Steps.resize(targets.size());

    std::unordered_map<std::string_view, std::size_t> byName;  // folder index by name
    byName.reserve(folder.size());
    for (std::size_t i = 0; i < folder.size(); ++i)
        byName.emplace(folder[i].Name, i);
    std::vector<bool> claimed(folder.size(), false);

    // Keeps first.
    std::vector<bool> settled(targets.size(), false);
    for (std::size_t t = 0; t < targets.size(); ++t) {
        const auto it = byName.find(targets[t].Name);
        if (it == byName.end())
            continue;
        const FolderFile& file = folder[it->second];
        if (file.Made && *file.Made == targets[t].Source && !claimed[it->second]) {
            claimed[it->second] = true;
            settled[t] = true;
            plan.Steps[t].Action = UpdateAction::Keep;
        }
    }

    // Then the copies of ours left, by source, in name order so that the same folder always gives
    // the same plan.
    std::unordered_map<std::string, std::vector<std::size_t>> bySource;
    std::vector<std::size_t> ours;
    for (std::size_t i = 0; i < folder.size(); ++i) {
        if (folder[i].Made && !claimed[i])
            ours.push_back(i);
    }
    std::sort(ours.begin(), ours.end(), [&](std::size_t a, std::size_t b) { return folder[a].Name > folder[b].Name; });
    for (std::size_t i : ours)
        bySource[Key(*folder[i].Made)].push_back(i);  // the smallest name last: taken first

    for (std::size_t t = 0; t < targets.size(); ++t) {
        if (settled[t])
            continue;
        const auto it = bySource.find(Key(targets[t].Source));
        if (it != bySource.end() && !it->second.empty()) {
            const std::size_t i = it->second.back();
            it->second.pop_back();
            claimed[i] = true;
            plan.Steps[t].Action = UpdateAction::Rename;
            plan.Steps[t].From = folder[i].Name;
        } else {
            plan.Steps[t].Action = UpdateAction::Copy;
        }
    }

    // The copies of ours no entry took: stale ones (their path is still an entry's) always go.
    std::unordered_set<std::string_view> listed;
    listed.reserve(targets.size());
    for (const UpdateTarget& t : targets)
        listed.insert(t.Source.Path);
    std::vector<bool> stays(folder.size(), false);
    for (std::size_t i = 0; i < folder.size(); ++i) {
        if (!folder[i].Made) {
            stays[i] = true;
        } else if (!claimed[i]) {
            if (keepRemoved && !listed.contains(folder[i].Made->Path)) {
                plan.Kept.push_back(folder[i].Name);
                stays[i] = true;
            } else {
                plan.Removed.push_back(folder[i].Name);
            }
        }
    }

    // A name that a file which stays has: a copy or rename there meets it. A copy of ours that is
    // renamed away or removed frees its name.
    for (std::size_t t = 0; t < targets.size(); ++t) {
        UpdateStep& step = plan.Steps[t];
        if (step.Action == UpdateAction::Keep)
            continue;
        const auto it = byName.find(targets[t].Name);
        step.Conflict = it != byName.end() && stays[it->second];
    }
    return plan;
}

}  // namespace sortena::core
