// The plan of a run, or its results, as one JSON object: "schema", "output_dir", "overwrite", for a
// probed plan "file_system", "medium", "bytes_to_write" and "bytes_free", and "entries", one
// object per entry in list order. The README describes every key and value. The documents are
// written entry by entry as they are made, indented by two spaces and ended by a line feed.
#pragma once

#include "core/CopyPlan.h"
#include "core/UpdateRun.h"

namespace sortena::cli {

// The version of the documents' shape; it grows when a key changes meaning or goes away.
inline constexpr int JsonSchema = 1;

// "status" is the plan's (PlanStatusKey: ready, exists, source-missing, ...); an entry that is not
// ready has "message", the status in Japanese; a duplicate has "duplicate_of", the index of the
// entry that takes the name first, a conflict "source_of", the index of the later entry whose
// source it would replace.
// With an update, each entry has "action" (keep, rename with "from", copy), and the document a
// "removed" list of the copies the update removes.
void WritePlanJson(const CopyPlan& plan, const FolderUpdate* update = nullptr);  // on standard output

// "status" is copied, failed or not-run; a failed entry has "reason" (ResultKey) and "message" (in
// Japanese). Entries a stop kept the run from reaching are not-run.
// With an update, a copy kept is "kept", one renamed "renamed", and "removed" lists the copies
// removed ("not_removed" those left because they changed since the plan).
void WriteRunJson(const CopyPlan& plan, const RunResult& run, const FolderUpdate* update = nullptr);  // on standard output

}  // namespace sortena::cli
