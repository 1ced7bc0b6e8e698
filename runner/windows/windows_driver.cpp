// A console program over the Windows layer alone, without Qt: it runs the layer's steps and reports
// what they found, so the layer can be built and tried where Qt for Windows is not at hand.
#include "windows/windows_process.h"

#include <cstdio>
#include <string>

int main()
{
    runner_windows::searchLibrariesSafely();
    runner_windows::setUpConsole();
    const runner_windows::ComApartment apartment;
    const std::vector<std::string> arguments = runner_windows::commandLineArguments();
    std::printf("arguments: %zu\n", arguments.size());
    for (const std::string &argument : arguments) {
        std::printf("argument: %s\n", argument.c_str());
    }
    const std::optional<std::uint32_t> light = runner_windows::readAppsUseLightTheme();
    std::printf("AppsUseLightTheme: %s\n", light ? std::to_string(*light).c_str() : "not set");
    std::string error;
    void *library =
        runner_windows::loadLibrary(runner_windows::executableFolder() + L"\\data\\app.dll", error);
    std::printf("data\\app.dll: %s\n", library ? "loaded" : error.c_str());
    if (library) {
        std::printf("corvane_app_start: %s\n",
                    runner_windows::resolveEntry(library, "corvane_app_start") ? "found" : "missing");
    }
    return 0;
}
