// The program's icon resource 101, read back out of the built drawdrill.exe
// with the Windows resource API, as the entry sequence loads it.
#include "os/WindowDecoration.h"
#include "tests/win32/Win32Probe.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

namespace
{

// The program folder lies beside the tests folder in the build.
std::wstring programPath()
{
    return win32test::wide(win32test::testFolder() + "..\\drawdrill\\drawdrill.exe");
}

struct ProgramModule : ::testing::Test
{
    HMODULE module = nullptr;
    void SetUp() override
    {
        module = LoadLibraryExW(programPath().c_str(), nullptr,
                                LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module, nullptr) << "cannot read " << GetLastError();
    }
    void TearDown() override
    {
        if (module != nullptr)
            FreeLibrary(module);
    }
};

TEST_F(ProgramModule, CarriesIconResource101InEverySizeDrawn)
{
    HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(os::PROGRAM_ICON_RESOURCE), MAKEINTRESOURCEW(14));
    ASSERT_NE(group, nullptr) << "no icon group 101";
    HGLOBAL loaded = LoadResource(module, group);
    ASSERT_NE(loaded, nullptr);
    const unsigned char* directory = static_cast<const unsigned char*>(LockResource(loaded));
    ASSERT_GE(SizeofResource(module, group), 6u);
    const unsigned count = directory[4] | directory[5] << 8;
    ASSERT_EQ(count, 4u);
    std::vector<int> sizes;
    for (unsigned i = 0; i < count; ++i)
    {
        // GRPICONDIRENTRY: 14 bytes, the width first, the 32-bit depth at 6.
        const unsigned char* entry = directory + 6 + 14 * i;
        sizes.push_back(entry[0] == 0 ? 256 : entry[0]);
        EXPECT_EQ(entry[6] | entry[7] << 8, 32) << "bits per pixel of entry " << i;
    }
    EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48, 64}));
}

TEST_F(ProgramModule, TheIconLoadsAtTheDefaultSizeWithItsPicture)
{
    // As the entry sequence asks for it: LR_DEFAULTSIZE, the system's icon size.
    HICON icon = static_cast<HICON>(
        LoadImageW(module, MAKEINTRESOURCEW(os::PROGRAM_ICON_RESOURCE), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
    ASSERT_NE(icon, nullptr) << "LoadImageW failed: " << GetLastError();
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP colour = {};
    ASSERT_NE(info.hbmColor, nullptr) << "a colour icon";
    GetObjectW(info.hbmColor, sizeof colour, &colour);
    EXPECT_EQ(colour.bmWidth, GetSystemMetrics(SM_CXICON));
    EXPECT_EQ(colour.bmHeight, GetSystemMetrics(SM_CYICON));

    // Read the pixels back: a see-through corner, an opaque red-and-white
    // target in the middle.
    const int w = colour.bmWidth, h = colour.bmHeight;
    BITMAPINFO request = {};
    request.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    request.bmiHeader.biWidth = w;
    request.bmiHeader.biHeight = -h; // top row first
    request.bmiHeader.biPlanes = 1;
    request.bmiHeader.biBitCount = 32;
    request.bmiHeader.biCompression = BI_RGB;
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4);
    HDC dc = GetDC(nullptr);
    const int rows =
        GetDIBits(dc, info.hbmColor, 0, static_cast<UINT>(h), pixels.data(), &request, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
    ASSERT_EQ(rows, h);
    auto at = [&](int x, int y) { return &pixels[(static_cast<size_t>(y) * w + x) * 4]; };
    EXPECT_EQ(at(0, 0)[3], 0) << "corner alpha";
    const unsigned char* middle = at(w / 2, h / 2);
    EXPECT_EQ(middle[3], 255) << "middle alpha";
    EXPECT_GT(middle[2], 150) << "the bull's-eye is red (BGRA)";
    EXPECT_LT(middle[1], 100);
}

} // namespace
