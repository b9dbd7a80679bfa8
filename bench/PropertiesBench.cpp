// "game.config" is read before the window exists, so its parse is part of the
// start-up time. Measures a realistic file and a large one.
#include "framework/Properties.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace
{

std::string writeConfig(int namespaces)
{
    std::string path = (std::filesystem::temp_directory_path() /
                        ("drawdrill-bench-" + std::to_string(std::random_device()()) + ".config"))
                           .string();
    std::ofstream out(path);
    out << "window\n{\n    title = drawdrill\n    width = 1280\n    height = 720\n    fullscreen = false\n"
           "    x = 0\n    y = 0\n    resizable = false\n}\n"
           "aliases\n{\n    background = res/Textures/Background.png\n    title = res/Textures/Title.png\n}\n"
           "graphics\n{\n    defaultDepthStencilFormat = DEPTH24_STENCIL8\n}\n";
    for (int i = 0; i < namespaces; ++i)
        out << "item i" << i << " : base {\n    name = item " << i << "\n    colour = #FF8000FF\n"
            << "    position = 1, 2, 3\n    child c {\n        value = " << i << "\n    }\n}\n";
    out << "base base {\n    shared = yes\n}\n";
    return path;
}

void BM_ReadProperties(benchmark::State& state)
{
    std::string path = writeConfig(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        engine::Properties* properties = engine::Properties::create(path.c_str());
        benchmark::DoNotOptimize(properties);
        delete properties;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(path)));
    std::filesystem::remove(path);
}
BENCHMARK(BM_ReadProperties)->Arg(0)->Arg(200);

} // namespace

BENCHMARK_MAIN();
