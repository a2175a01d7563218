#include "cli/ExtrasModule.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace sortena::cli {

namespace {

struct Loaded {
    const ExtrasV3* Table = nullptr;
    std::string Failure;
};

Loaded Load()
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {nullptr, "/proc/self/exe: " + ec.message()};
    const fs::path dir = exe.parent_path();
    Loaded result;
    for (const fs::path& path : {dir / SORTENA_EXTRAS_FILE, (dir / SORTENA_EXTRAS_FROM_BIN / SORTENA_EXTRAS_FILE).lexically_normal()}) {
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle) {
            if (const auto entry = reinterpret_cast<ExtrasEntry>(dlsym(handle, ExtrasEntryPoint))) {
                if (const ExtrasV3* table = entry())
                    return {table, {}};
            }
        }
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
    static const Loaded loaded = Load();
    if (!loaded.Table && failure)
        *failure = loaded.Failure;
    return loaded.Table;
}

}  // namespace sortena::cli
