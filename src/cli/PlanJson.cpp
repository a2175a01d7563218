#include "cli/PlanJson.h"

#include "core/PlanText.h"

#include <nlohmann/json.hpp>

namespace sortena::cli {

namespace {

using json = nlohmann::ordered_json;

json Entry(const PlanEntry& e)
{
    return json{{"index", e.Index},   {"number", e.NumberText}, {"category", e.Category},
                {"source", e.Source}, {"target", e.Target}};
}

json Document(const CopyPlan& plan)
{
    json doc{{"schema", JsonSchema}, {"output_dir", plan.OutputDir}, {"overwrite", plan.Overwrite}};
    if (plan.Probed) {
        doc["file_system"] = plan.Medium.TypeName;
        doc["medium"] = platform::DisplayName(plan.Medium);
        doc["bytes_to_write"] = plan.BytesToWrite;
        doc["bytes_free"] = plan.Space.Known ? json(plan.Space.Available) : json(nullptr);
    }
    doc["entries"] = json::array();
    return doc;
}

// File names need not be UTF-8; bytes that are not are shown as U+FFFD rather than failing.
std::string Dump(const json& doc)
{
    return doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace

std::string PlanJson(const CopyPlan& plan)
{
    json doc = Document(plan);
    json& entries = doc["entries"];
    for (const PlanEntry& e : plan.Entries) {
        json entry = Entry(e);
        entry["status"] = PlanStatusKey(e.Status);
        if (e.Status != PlanStatus::Ready)
            entry["message"] = PlanStatusText(plan, e);
        if (e.Status == PlanStatus::DuplicateTarget)
            entry["duplicate_of"] = e.DuplicateOf;
        if (e.Status == PlanStatus::WouldDestroySource)
            entry["source_of"] = e.SourceOf;
        entries.push_back(std::move(entry));
    }
    return Dump(doc);
}

std::string RunJson(const CopyPlan& plan, const RunResult& run)
{
    json doc = Document(plan);
    json& entries = doc["entries"];
    for (std::size_t i = 0; i < plan.Entries.size(); ++i) {
        json entry = Entry(plan.Entries[i]);
        if (i >= run.Results.size()) {
            entry["status"] = "not-run";
            entry["message"] = "未実行 (中断したため、コピーしませんでした)";
        } else if (run.Results[i].Ok()) {
            entry["status"] = "copied";
        } else {
            entry["status"] = "failed";
            entry["reason"] = ResultKey(run.Results[i].Status);
            entry["message"] = ResultText(run.Results[i]);
        }
        entries.push_back(std::move(entry));
    }
    return Dump(doc);
}

}  // namespace sortena::cli
