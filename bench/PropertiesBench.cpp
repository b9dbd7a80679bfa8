// "game.config" is read before the window exists, so its parse is part of the
// start-up time. Measures a realistic file and a large one.
#include "framework/Logger.h"
#include "framework/Properties.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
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

// A hostile file in which every namespace inherits the one before it, so
// the copies grow with the square of the file: its parse ends in the
// size-bound error once the copies pass 8 per byte, so bytes_per_second
// should stay near that of an ordinary file (BM_ReadProperties) at every
// length instead of falling with it.
void fatalToException()
{
    throw std::runtime_error("fatal");
}

void quiet(engine::Logger::Level, const char*) {}

void BM_ReadChainedInheritance(benchmark::State& state)
{
    std::string text = "n0 n0 {\n  v = 0\n}\n";
    for (int i = 1; i <= state.range(0); ++i)
    {
        const std::string parent = "n" + std::to_string(i - 1);
        const std::string self = "n" + std::to_string(i);
        text += self + " " + self + " {\n  a a" + self + " : " + parent + " {\n  }\n  b b" + self + " : " +
                parent + " {\n  }\n}\n";
    }
    std::string path = (std::filesystem::temp_directory_path() /
                        ("drawdrill-bench-" + std::to_string(std::random_device()()) + ".config"))
                           .string();
    std::ofstream(path, std::ios::binary) << text;
    engine::Logger::setFatalHandler(fatalToException);
    engine::Logger::set(engine::Logger::LEVEL_ERROR, quiet);
    for (auto _ : state)
    {
        try
        {
            delete engine::Properties::create(path.c_str());
        }
        catch (const std::runtime_error&)
        {
        }
    }
    engine::Logger::setFatalHandler(nullptr);
    engine::Logger::set(engine::Logger::LEVEL_ERROR, nullptr);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    std::filesystem::remove(path);
}
BENCHMARK(BM_ReadChainedInheritance)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Arg(800);

} // namespace

BENCHMARK_MAIN();
