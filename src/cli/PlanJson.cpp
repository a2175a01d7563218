/*
 * Writes the JSON document for a plan or for a finished run, member by member, without building a
 * JSON tree first. JsonWriter keeps the commas and the indent right, and the helpers below it
 * write the parts both documents share. The order of calls is the order of the output: Begin
 * leaves the entries array open, each entry is opened by BeginEntry and closed by its caller, then
 * EndEntries, the members about the whole, and End. An optional FolderUpdate adds what happens to
 * copies already in the folder, its steps matched to the plan's entries by index.
 */
#include "cli/PlanJson.h"

#include "cli/JsonText.h"
#include "cli/TextOut.h"
#include "core/ErrorText.h"
#include "core/PlanText.h"
#include "core/Translate.h"
#include "core/Utf8.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <string_view>

namespace sortena::cli {

namespace {

// Writes the documents in the shape nlohmann::json gives them with dump(2): members one to a line,
// each level indented by two more spaces, an empty array as [].
class JsonWriter {
public:

    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }

    // The key of the next member, or the start of the next element of an array.
    void Key(std::string_view key)
    {
        Next();
        // The key is written without escaping, so it must hold no quote, backslash or control
        // character. The value has to follow before the next Key.
        out_ << '"' << key << "\": ";
    }
    void Element() { Next(); }

    void String(std::string_view text)
    {
        std::string& out = out_.Text();
        if (IsPlain(text)) {
            out.push_back('"');
            out.append(text);
            out.push_back('"');
        } else {
            // ValidUtf8 comes first because dump() throws on a string that is not UTF-8.
            out.append(nlohmann::json(ValidUtf8(text)).dump());
        }
        out_.Settle();
    }
    // A member whose text may be a file name: one that is not UTF-8 gets its bytes beside it
    // (cli/JsonText.h).
    void Text(std::string_view key, std::string_view text)
    {
        Key(key);
        String(text);
        if (!IsUtf8(text)) {
            Key(std::string(key) + "_bytes");
            String(PercentBytes(text));
        }
    }
    void Unsigned(std::uint64_t value)
    {
        // The largest 64-bit value has 20 digits, so to_chars cannot run out of room.
        char text[24];
        const auto end = std::to_chars(text, text + sizeof text, value).ptr;
        out_ << std::string_view(text, static_cast<std::size_t>(end - text));
    }
    void Bool(bool value) { out_ << (value ? "true" : "false"); }
    void Null() { out_ << "null"; }

    // The line feed that ends the document.
    void End() { out_ << '\n'; }

private:
    // Text that needs no escape: well-formed UTF-8 without a control character, quote or backslash.
    static bool IsPlain(std::string_view text)
    {
        for (const char c : text) {
            if (static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\')
                return false;
        }
        return IsUtf8(text);
    }

    void Open(char bracket)
    {
        out_ << bracket;
        ++depth_;
        // One flag serves every depth: while an inner object or array is open, the outer one's
        // state is not needed, and Close sets the flag for a container that now holds at least the
        // one just closed.
        empty_ = true;
    }
    void Close(char bracket)
    {
        --depth_;
        // With nothing inside, the bracket follows the opening one directly, as []. Otherwise it
        // goes on its own line, at the outer level's indent, which is why depth_ is lowered first.
        if (!empty_)
            Indent();
        out_ << bracket;
        empty_ = false;
    }
    void Next()
    {
        // The comma belongs to the member before, so it is written only once another member is
        // known to follow. No container ends with a stray comma.
        if (!empty_)
            out_ << ',';
        Indent();
        empty_ = false;
    }
    void Indent()
    {
        std::string& out = out_.Text();
        out.push_back('\n');
        out.append(2 * static_cast<std::size_t>(depth_), ' ');
        out_.Settle();
    }

    TextOut out_;
    int depth_ = 0;
    bool empty_ = true;  // nothing in the innermost object or array yet
};

// Opens the document and leaves both its object and the entries array open. The caller adds the
// entries, then calls EndEntries and End.
void Begin(JsonWriter& json, const PlanInfo& info)
{
    json.BeginObject();
    json.Key("schema");
    json.Unsigned(JsonSchema);
    json.Text("output_dir", info.OutputDir);
    json.Key("overwrite");
    json.Bool(info.Overwrite);
    // The medium and the space are written only when they were probed. A probe that could not
    // learn the free space still gives bytes_free, as null.
    if (info.Probed) {
        json.Key("file_system");
        json.String(info.Medium.TypeName);
        json.Text("medium", platform::DisplayName(info.Medium));
        json.Key("bytes_to_write");
        json.Unsigned(info.BytesToWrite);
        json.Key("bytes_free");
        if (info.Space.Known)
            json.Unsigned(info.Space.Available);
        else
            json.Null();
    }
    if (!info.Layout.Device.empty())
        json.Text("device", info.Layout.Device);
    if (info.Layout.FolderSize > 0) {
        json.Key("folder_size");
        json.Unsigned(info.Layout.FolderSize);
    }
    json.Key("device_warnings");
    json.BeginArray();
    for (const std::string& warning : info.DeviceWarnings) {
        json.Element();
        json.String(warning);
    }
    json.EndArray();
    json.Key("entries");
    json.BeginArray();
}

// The members every entry starts with; the entry's object is left open.
void BeginEntry(JsonWriter& json, const PlanEntry& e)
{
    json.Element();
    json.BeginObject();
    json.Key("index");
    json.Unsigned(e.Index);
    json.Key("number");
    json.String(e.NumberText);
    json.Text("category", e.Category);
    json.Text("source", e.Source);
    json.Text("target", e.Target);
    // The folder is always present, null when there is none, while convert, fit and tags are left
    // out when they do not apply.
    json.Key("folder");
    if (e.Folder.empty())
        json.Null();
    else
        json.String(e.Folder);
    if (e.Convert) {
        json.Key("convert");
        json.String(FormatExtension(*e.Convert));
    }
    if (e.Fit) {
        json.Key("fit");
        json.String(std::to_string(e.Fit->Width) + "x" + std::to_string(e.Fit->Height));
    }
    if (e.Tags.AsksAnything()) {
        json.Key("tags");
        json.BeginObject();
        if (e.Tags.TrackNumber > 0) {
            json.Key("track");
            // Track 3 of 12 is written as the string "3/12".
            json.String(std::to_string(e.Tags.TrackNumber) + "/" + std::to_string(e.Tags.TrackTotal));
        }
        if (!e.Tags.TitleNumber.empty()) {
            json.Key("title_number");
            json.String(e.Tags.TitleNumber);
        }
        if (e.Tags.Id3v23) {
            json.Key("id3v23");
            json.Bool(true);
        }
        json.EndObject();
    }
}

// Kept apart from End so that members about the whole plan or run can follow the entries.
void EndEntries(JsonWriter& json) { json.EndArray(); }

void End(JsonWriter& json)
{
    json.EndObject();
    json.End();
}

// Keeps the key in the document when there is no text, so that a reader finds null and not a
// missing member.
void NullOr(JsonWriter& json, std::string_view key, const std::string& text)
{
    if (text.empty()) {
        json.Key(key);
        json.Null();
    } else {
        json.Text(key, text);
    }
}

void Action(JsonWriter& json, const FolderUpdate* update, std::size_t k, const PlanInfo& info)
{
    if (!update)
        return;
    // Steps runs parallel to the plan's entries, so k must be the index that the entry was filled
    // from.
    const core::UpdateStep& step = update->Plan.Steps[k];
    json.Key("action");
    json.String(UpdateActionKey(step.Action));
    // The old name is joined to OutputDir as it is, with no separator added.
    if (step.Action == core::UpdateAction::Rename)
        json.Text("from", info.OutputDir + step.From);
}

void PathList(JsonWriter& json, std::string_view key, const std::vector<std::string>& names, const PlanInfo& info)
{
    json.Key(key);
    json.BeginArray();
    for (const std::string& name : names) {
        json.Element();
        // Each name gets an object of its own and not a bare string, which leaves room for
        // path_bytes beside a path that is not UTF-8.
        json.BeginObject();
        json.Text("path", info.OutputDir + name);
        json.EndObject();
    }
    json.EndArray();
}

}  // namespace

void WritePlanJson(const CopyPlan& plan, const FolderUpdate* update)
{
    JsonWriter json;
    Begin(json, plan.Info);
    PlanEntry e;
    for (std::size_t k = 0; k < plan.Size(); ++k) {
        plan.Fill(k, e);
        BeginEntry(json, e);
        Action(json, update, k, plan.Info);
        // The file at the name of a copy kept or renamed into it is that copy, not one in the way.
        if (update && update->Plan.Steps[k].Action != core::UpdateAction::Copy && e.Status == PlanStatus::TargetExists)
            e.Status = PlanStatus::Ready;
        json.Key("status");
        json.String(PlanStatusKey(e.Status));
        if (e.Status != PlanStatus::Ready) {
            // PlanStatusText is given the plan as well as the entry.
            json.Key("message");
            json.String(PlanStatusText(plan, e));
        }
        if (e.Status == PlanStatus::DuplicateTarget) {
            json.Key("duplicate_of");
            json.Unsigned(e.DuplicateOf);
        }
        if (e.Status == PlanStatus::WouldDestroySource) {
            json.Key("source_of");
            json.Unsigned(e.SourceOf);
        }
        json.EndObject();
    }
    EndEntries(json);
    if (update) {
        PathList(json, "removed", update->Plan.Removed, plan.Info);
        PathList(json, "kept_removed", update->Plan.Kept, plan.Info);
    }
    End(json);
}

// Writes the same entries as WritePlanJson, but each status comes from the run's results and not
// from the plan's checks.
void WriteRunJson(const CopyPlan& plan, const RunResult& run, const FolderUpdate* update)
{
    JsonWriter json;
    Begin(json, plan.Info);
    PlanEntry e;
    for (std::size_t k = 0; k < plan.Size(); ++k) {
        plan.Fill(k, e);
        BeginEntry(json, e);
        Action(json, update, k, plan.Info);
        // Without an update every entry counts as a plain copy, so the statuses "kept" and
        // "renamed" cannot appear.
        const core::UpdateAction action = update ? update->Plan.Steps[k].Action : core::UpdateAction::Copy;
        json.Key("status");
        // Results may be shorter than the plan. With 5 entries and 3 results, k = 3 and k = 4 are
        // "not-run". This test has to come first, as the branches after it index Results[k].
        if (k >= run.Results.size()) {
            json.String("not-run");
            json.Key("message");
            json.String(Tr("PlanJson", "未実行 (中断したため、コピーしませんでした)"));
        } else if (run.Results[k].Status == platform::CopyStatus::CopiedUntagged) {
            json.String("copied-untagged");
            json.Key("message");
            json.String(ResultText(run.Results[k]));
        } else if (run.Results[k].Ok()) {
            // The result alone says only that the entry went well; the planned action tells which
            // of the three words fits.
            json.String(action == core::UpdateAction::Keep     ? "kept"
                        : action == core::UpdateAction::Rename ? "renamed"
                                                               : "copied");
        } else {
            json.String("failed");
            json.Key("reason");
            json.String(ResultKey(run.Results[k].Status));
            json.Key("message");
            json.String(ResultText(run.Results[k]));
        }
        if (plan.Info.Verify) {
            json.Key("verified");
            // An entry beyond the end of Verified counts as not verified, so the member is there
            // for each entry when verifying was asked for.
            json.Bool(k < run.Verified.size() && run.Verified[k]);
        }
        json.EndObject();
    }
    EndEntries(json);
    if (plan.Info.Verify) {
        json.Key("entry_order");
        json.String(EntryOrderName(run.EntryOrder));
    }
    if (update) {
        // These lists come from the run and not from update->Plan: what was really removed, and
        // what was not.
        PathList(json, "removed", run.Removed, plan.Info);
        PathList(json, "not_removed", run.NotRemoved, plan.Info);
        if (run.OrderError != 0) {
            json.Key("order_error");
            json.String(ErrorText(run.OrderError));
        }
    }
    // How the run as a whole ended, after its entries.
    json.Key("cancelled");
    json.Bool(run.Cancelled);
    NullOr(json, "journal", run.JournalPath);
    if (!plan.Info.PlaylistName.empty()) {
        // The path is given only when the playlist had no error and at least one file was copied.
        // Otherwise the member is null, and playlist_error says why if there was an error.
        NullOr(json, "playlist", run.PlaylistError.empty() && run.Copied > 0 ? plan.Info.OutputDir + plan.Info.PlaylistName
                                                                 : std::string());
        if (!run.PlaylistError.empty()) {
            json.Key("playlist_error");
            json.String(run.PlaylistError);
        }
    }
    // This member and the two after it appear only when there is something to report, so a reader
    // must take a missing one as nothing to report.
    if (run.FlushError != 0) {
        json.Key("flush_error");
        json.String(ErrorText(run.FlushError));
    }
    if (run.FolderGone) {
        json.Key("output_gone");
        json.Bool(true);
    }
    if (!run.LeftoversKept.empty()) {
        json.Key("leftovers_kept");
        json.BeginArray();
        for (const std::string& path : run.LeftoversKept) {
            json.Element();
            json.BeginObject();
            // These paths are written as they are, without OutputDir in front, so PathList does
            // not fit here.
            json.Text("path", path);
            json.EndObject();
        }
        json.EndArray();
    }
    End(json);
}

}  // namespace sortena::cli
