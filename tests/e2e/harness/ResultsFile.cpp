#include "tests/e2e/harness/ResultsFile.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <sstream>

namespace e2e
{

std::vector<std::vector<std::string>> resultRows(const Installation& installation)
{
    std::vector<std::vector<std::string>> rows;
    const std::string folder = installation.programPath("Results");
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        files.push_back(entry.path().string());
    EXPECT_EQ(files.size(), 1u) << "one file for the day in " << folder;
    if (files.size() != 1)
        return rows;
    const std::string text = installation.read(files[0]);
    size_t start = 0;
    while (start < text.size())
    {
        const size_t end = text.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "a line cut short: " << text.substr(start);
        if (end == std::string::npos)
            break;
        std::vector<std::string> fields;
        std::stringstream line(text.substr(start, end - start) + ",");
        for (std::string field; std::getline(line, field, ',');)
            fields.push_back(field);
        EXPECT_EQ(fields.size(), 13u) << text.substr(start, end - start);
        rows.push_back(fields);
        start = end + 2;
    }
    return rows;
}

std::string todaysResultsFile()
{
    const std::time_t now = std::time(nullptr);
    char name[32];
    std::strftime(name, sizeof name, "%Y-%m-%d.csv", std::localtime(&now));
    return name;
}

} // namespace e2e
