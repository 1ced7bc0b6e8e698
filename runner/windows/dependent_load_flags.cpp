// The program's load configuration: the libraries it imports are looked for in its own folder and
// the system's only, before any of its code runs (never the working directory or PATH). Windows 10
// 1607 and later read the flags; older ones ignore them. The linker takes the directory from this
// symbol's name.
#include <windows.h>

namespace {
constexpr IMAGE_LOAD_CONFIG_DIRECTORY64 loadConfiguration()
{
    IMAGE_LOAD_CONFIG_DIRECTORY64 configuration{};
    configuration.Size = sizeof(IMAGE_LOAD_CONFIG_DIRECTORY64);
    // The field after CSDVersion is DependentLoadFlags (named Reserved1 in this compiler's headers).
    configuration.Reserved1 = LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32;
    return configuration;
}
} // namespace

extern "C" const IMAGE_LOAD_CONFIG_DIRECTORY64 _load_config_used;
extern "C" const IMAGE_LOAD_CONFIG_DIRECTORY64 _load_config_used = loadConfiguration();
