// The least a C++ program of ours does: the loader maps the shared C++ runtime (and what it needs)
// beside the C library, and the runtime starts up. CliCopyBench times it beside EmptyC.
#include <string>

int main(int argc, char** argv)
{
    const std::string name(argc > 0 ? argv[0] : "");
    return name.empty() ? 1 : 0;
}
