/*
 * Finds a shared library by the program's own path, loads it and asks its entry point for a table.
 * Load does the search for both public functions, and each keeps its answer in a function-local
 * static.
 */
#include "cli/ExtrasModule.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace sortena::cli {

namespace {

template <class Table>
struct Loaded {
    Table Entry{};
    std::string Failure;
};

// What the entry point of the module file answers: what Entry returns.
template <class Table, class Entry>
Loaded<Table> Load(const char* file, const char* entryPoint)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {Table{}, "/proc/self/exe: " + ec.message()};
    const fs::path dir = exe.parent_path();
    Loaded<Table> result;
    for (const fs::path& path : {dir / file, (dir / SORTENA_EXTRAS_FROM_BIN / file).lexically_normal()}) {
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle) {
            if (const auto entry = reinterpret_cast<Entry>(dlsym(handle, entryPoint))) {
                // The handle stays open on success: dlclose could unmap what the table points to.
                if (const Table table = entry())
                    return {table, {}};
            }
        }
        // Read before dlclose, which may replace the message. It can be null when the module
        // loaded but its entry answered null, and then the path is recorded instead.
        const char* error = dlerror();
        if (!result.Failure.empty())
            result.Failure += "; ";
        result.Failure += error ? std::string(error) : path.string();
        if (handle)
            dlclose(handle);
    }
    return result;
}

}  // namespace

const ExtrasV3* LoadExtras(std::string* failure)
{
    // Runs once, even with several threads calling. A failure is kept too, so later calls give the
    // same text without another try.
    static const Loaded<const ExtrasV3*> loaded = Load<const ExtrasV3*, ExtrasEntry>(SORTENA_EXTRAS_FILE, ExtrasEntryPoint);
    if (!loaded.Entry && failure)
        *failure = loaded.Failure;
    return loaded.Entry;
}

AsciiNamer LoadAsciiNamer(std::string* failure)
{
    static const Loaded<AsciiNamer> loaded = Load<AsciiNamer, AsciiEntry>(SORTENA_ASCII_FILE, AsciiEntryPoint);
    if (!loaded.Entry && failure)
        *failure = loaded.Failure;
    return loaded.Entry;
}

}  // namespace sortena::cli
