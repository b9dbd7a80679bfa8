#pragma once
// A fresh folder as the engine's resource path for one test, with a helper
// that writes a file below it.

#include "framework/FileSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace filesystemtest
{

struct FileSystemFiles : ::testing::Test
{
    std::filesystem::path dir;

    void SetUp() override
    {
        static std::atomic<int> counter{0};
        dir = std::filesystem::temp_directory_path() /
              ("drawdrill-files-" + std::to_string(std::random_device()()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(dir);
        engine::FileSystem::setResourcePath((dir.string() + "/").c_str());
    }

    void TearDown() override
    {
        engine::FileSystem::setResourcePath("");
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    void write(const std::string& name, const std::string& contents)
    {
        std::filesystem::create_directories((dir / name).parent_path());
        std::ofstream(dir / name, std::ios::binary) << contents;
    }
};

using FileSystemDeathTest = FileSystemFiles;

} // namespace filesystemtest
