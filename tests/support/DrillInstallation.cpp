#include "tests/support/DrillInstallation.h"
#include "tests/support/FileLinks.h"
#include "tests/support/Leftovers.h"

#include <filesystem>
#include <fstream>
#include <random>

namespace fs = std::filesystem;

namespace testsupport
{

namespace
{

// The stand-in title buttons stand clear of the targets' aim areas at the
// default placement (y 352 to 501), so the title screen leaves them where
// the tests click.
const char* const standInLayouts[][2] = {
    {"MainMenu.xml",
     "<Layer><Enabled>true</Enabled><Width>1280</Width><Height>720</Height>"
     "<Button><Name>Start</Name><X>540</X><Y>270</Y><Text>Start</Text><Enabled>true</Enabled></Button>"
     "<Button><Name>Options</Name><X>40</X><Y>270</Y><Text>Options</Text><Enabled>true</Enabled></Button>"
     "<Button><Name>Target</Name><X>1000</X><Y>270</Y><Text>Target</Text><Enabled>true</Enabled></Button>"
     "<Button><Name>Back</Name><X>540</X><Y>600</Y><Text>Quit</Text><Enabled>true</Enabled></Button>"
     "</Layer>"},
    {"OptionsMenu.xml",
     "<Layer><Enabled>true</Enabled><Width>1280</Width><Height>720</Height>"
     "<Edit><Name>Shooters</Name><X>600</X><Y>300</Y><Enabled>true</Enabled></Edit>"
     "<Edit><Name>DelayOffset</Name><X>200</X><Y>300</Y><Enabled>true</Enabled></Edit>"
     "<CheckBox><Name>PracticeCheck</Name><X>200</X><Y>560</Y><Text>Practice</Text>"
     "<Enabled>true</Enabled></CheckBox>"
     "<Button><Name>Back</Name><X>540</X><Y>600</Y><Text>Back</Text><Enabled>true</Enabled></Button>"
     "</Layer>"},
    {"TargetMenu.xml",
     "<Layer><Enabled>true</Enabled><Width>1280</Width><Height>720</Height>"
     "<Label><Name>TargetScale</Name><X>600</X><Y>100</Y><Text>0</Text><Enabled>true</Enabled></Label>"
     "<Button><Name>Apply</Name><X>400</X><Y>600</Y><Text>Apply</Text><Enabled>true</Enabled></Button>"
     "<Button><Name>Cancel</Name><X>700</X><Y>600</Y><Text>Cancel</Text><Enabled>true</Enabled></Button>"
     "</Layer>"},
    {"ResultsMenu.xml",
     "<Layer><Enabled>true</Enabled><Width>1280</Width><Height>720</Height>"
     "<Label><Name>Label1</Name><X>400</X><Y>100</Y><Text>Shooter 1</Text><Enabled>true</Enabled></Label>"
     "<Label><Name>Time1</Name><X>700</X><Y>100</Y><Text>-</Text><Enabled>true</Enabled></Label>"
     "<Label><Name>Label2</Name><X>400</X><Y>150</Y><Text>Shooter 2</Text><Enabled>true</Enabled></Label>"
     "<Label><Name>Time2</Name><X>700</X><Y>150</Y><Text>-</Text><Enabled>true</Enabled></Label>"
     "<Button><Name>Restart</Name><X>400</X><Y>600</Y><Text>Restart</Text><Enabled>true</Enabled></Button>"
     "<Button><Name>Exit</Name><X>700</X><Y>600</Y><Text>Exit</Text><Enabled>true</Enabled></Button>"
     "</Layer>"},
    {"PracticeResultsMenu.xml",
     "<Layer><Enabled>true</Enabled><Width>1280</Width><Height>720</Height>"
     "<Label><Name>Time1</Name><X>700</X><Y>100</Y><Text>-</Text><Enabled>true</Enabled></Label>"
     "<Button><Name>Reset</Name><X>400</X><Y>600</Y><Text>Reset</Text><Enabled>true</Enabled></Button>"
     "<Button><Name>Exit</Name><X>700</X><Y>600</Y><Text>Exit</Text><Enabled>true</Enabled></Button>"
     "</Layer>"},
};

bool isMenuLayout(const fs::path& name)
{
    for (const auto& layout : standInLayouts)
    {
        if (name == layout[0])
            return true;
    }
    return false;
}

} // namespace

std::string makeDrillInstallation(MenuLayouts layouts)
{
    const fs::path program = DRAWDRILL_PROGRAM_DIR;
    // The process id in the name: a test killed before it removes the
    // folder leaves it to the next test's sweep (tests/support/Leftovers.h).
    sweepLeftovers(programTestKinds());
    fs::path folder;
    for (;;)
    {
        folder = fs::temp_directory_path() / leftoverName("install");
        if (fs::create_directories(folder))
            break;
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(program))
    {
        const std::string name = entry.path().filename().string();
        // The program itself, its log and its options are the run's own.
        if (name == "UI" || name == "Options" || name == "Log.html" || name == "drawdrill" ||
            name == "drawdrill.exe")
            continue;
        testsupport::linkOrCopy(entry.path(), folder / name);
    }
    fs::create_directories(folder / "UI");
    if (fs::is_directory(program / "UI"))
    {
        for (const fs::directory_entry& entry : fs::directory_iterator(program / "UI"))
        {
            if (layouts == MenuLayouts::StandIn && isMenuLayout(entry.path().filename()))
                continue;
            testsupport::linkOrCopy(entry.path(), folder / "UI" / entry.path().filename());
        }
    }
    for (const auto& layout : standInLayouts)
    {
        if (!fs::exists(folder / "UI" / layout[0]))
            std::ofstream(folder / "UI" / layout[0], std::ios::binary) << layout[1];
    }
    if (!fs::exists(folder / "Translations") && !fs::exists(folder / "Translations.ini"))
        std::ofstream(folder / "Translations.ini", std::ios::binary) << "[English]\nStart = Start\n";
    return fs::canonical(folder).string();
}

void removeDrillInstallation(const std::string& path)
{
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

} // namespace testsupport
