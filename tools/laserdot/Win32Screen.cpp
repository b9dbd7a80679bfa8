// The spot on a Windows desktop: a topmost popup window without a frame or a
// taskbar button, cut to a disc by a window region. "On the screen" is the
// moment the desktop shows it: after the window was painted and GDI flushed,
// the spot's centre is read back from the screen until it has the colour.
#include "tools/laserdot/SpotScreen.h"

#include <windows.h>

#include <chrono>
#include <thread>

namespace laserdot
{

namespace
{

const wchar_t* const CLASS_NAME = L"laserdot";

class Win32Screen : public SpotScreen
{
public:
    Shown show(int x, int y, int radius, unsigned long rgb, long ms) override
    {
        const int size = 2 * radius + 1;
        const COLORREF colour = RGB((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
        HBRUSH brush = CreateSolidBrush(colour);
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hbrBackground = brush;
        windowClass.lpszClassName = CLASS_NAME;
        RegisterClassW(&windowClass);
        HWND window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, CLASS_NAME,
                                      L"laserdot", WS_POPUP, x - radius, y - radius, size, size, nullptr,
                                      nullptr, GetModuleHandleW(nullptr), nullptr);
        SetWindowRgn(window, CreateEllipticRgn(0, 0, size + 1, size + 1), FALSE);
        Shown shown;
        ShowWindow(window, SW_SHOWNOACTIVATE);
        UpdateWindow(window);
        GdiFlush();
        pump();
        awaitPixel(x, y, colour, true);
        shown.on = counter();
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until)
        {
            pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        DestroyWindow(window);
        pump();
        awaitPixel(x, y, colour, false);
        shown.off = counter();
        UnregisterClassW(CLASS_NAME, GetModuleHandleW(nullptr));
        DeleteObject(brush);
        return shown;
    }

private:
    static void pump()
    {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }

    static void awaitPixel(int x, int y, COLORREF colour, bool present)
    {
        HDC screen = GetDC(nullptr);
        for (int i = 0; i < 200; ++i)
        {
            if ((GetPixel(screen, x, y) == colour) == present)
                break;
            pump();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ReleaseDC(nullptr, screen);
    }
};

} // namespace

std::unique_ptr<SpotScreen> openScreen(std::string*)
{
    // Screen points are physical pixels, as the camera's grab sees them.
    SetProcessDPIAware();
    return std::make_unique<Win32Screen>();
}

} // namespace laserdot
