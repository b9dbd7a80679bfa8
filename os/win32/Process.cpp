// Starting programs on Windows: CreateProcessW with a command line built from
// the argument vector, so the child's C runtime splits it back into the same
// words. Sections:
//   [command line]  quoting of one argument, the whole line
//   [detached]      startDetachedProcess
//   [child]         ChildProcess with pipes on its standard input and output
#include "os/Process.h"
#include "os/Paths.h"

#include "os/win32/WideText.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cwctype>
#include <thread>

namespace os
{

// [command line] -------------------------------------------------------------

namespace
{

// One argument as CommandLineToArgvW and the C runtime read it back: quoted
// when it is empty or holds a blank, tab or quote; inside quotes a quote is
// escaped with a backslash, and backslashes are doubled only where they stand
// before a quote (including the closing one).
void appendArgument(std::wstring& line, const std::wstring& argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
    {
        line += argument;
        return;
    }
    line += L'"';
    size_t backslashes = 0;
    for (wchar_t c : argument)
    {
        if (c == L'\\')
        {
            ++backslashes;
            continue;
        }
        if (c == L'"')
            line.append(backslashes * 2 + 1, L'\\');
        else
            line.append(backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

// The program's path always in quotes, as the range's programs have always
// been started: it is read up to the next quote with no escapes, and a
// Windows path cannot hold a quote.
std::wstring commandLine(const std::wstring& program, const std::vector<std::string>& arguments)
{
    std::wstring line = L"\"" + program + L"\"";
    for (size_t i = 1; i < arguments.size(); ++i)
    {
        line += L' ';
        appendArgument(line, win32::toWide(arguments[i]));
    }
    return line;
}

// The program as a full path: CreateProcessW is then given it as the
// application name and searches nowhere (not the working directory, not
// PATH) and appends no ".exe".
bool programPath(const std::string& path, std::wstring& full)
{
    std::string absolute;
    if (path.find('"') != std::string::npos || !os::absolutePath(path, absolute))
        return false;
    full = win32::toWide(absolute);
    return true;
}

} // namespace

// [detached] -----------------------------------------------------------------

bool startDetachedProcess(const std::vector<std::string>& arguments, const std::string& workingDirectory)
{
    if (arguments.empty() || arguments[0].empty())
        return false;
    std::wstring program;
    if (!programPath(arguments[0], program))
        return false;
    std::wstring line = commandLine(program, arguments);
    const std::wstring directory = win32::toWide(workingDirectory);

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    // No console of ours and no handle of ours (the shot ring's mapping, the
    // log): the launcher and the updater outlive the drill and owe it nothing.
    if (!CreateProcessW(program.c_str(), &line[0], nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                        directory.empty() ? nullptr : directory.c_str(), &startup, &started))
        return false;
    // Nothing waits for it; Windows keeps no zombies, so the handles simply go.
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return true;
}

// [child] --------------------------------------------------------------------

namespace
{

// Environment names are compared without regard to case on Windows.
bool sameName(const std::wstring& a, const std::wstring& b)
{
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                                TRUE) == CSTR_EQUAL;
}

std::wstring nameOf(const std::wstring& variable)
{
    // Entries such as "=C:=C:\\range" start with '='; their name runs to the second.
    const size_t equals = variable.find(L'=', 1);
    return equals == std::wstring::npos ? variable : variable.substr(0, equals);
}

// Our environment with the given pairs in place of ours, as the sorted,
// double-NUL-terminated block CreateProcessW takes.
std::wstring environmentBlock(const std::vector<std::pair<std::string, std::string>>& changes)
{
    std::vector<std::wstring> variables;
    if (wchar_t* strings = GetEnvironmentStringsW())
    {
        for (const wchar_t* entry = strings; *entry != L'\0'; entry += wcslen(entry) + 1)
            variables.emplace_back(entry);
        FreeEnvironmentStringsW(strings);
    }
    for (const auto& change : changes)
    {
        const std::wstring name = win32::toWide(change.first);
        variables.erase(std::remove_if(variables.begin(), variables.end(),
                                       [&](const std::wstring& v) { return sameName(nameOf(v), name); }),
                        variables.end());
        variables.push_back(name + L"=" + win32::toWide(change.second));
    }
    std::stable_sort(variables.begin(), variables.end(),
                     [](const std::wstring& a, const std::wstring& b)
                     {
                         const std::wstring x = nameOf(a), y = nameOf(b);
                         return CompareStringOrdinal(x.c_str(), static_cast<int>(x.size()), y.c_str(),
                                                     static_cast<int>(y.size()), TRUE) == CSTR_LESS_THAN;
                     });
    std::wstring block;
    for (const std::wstring& variable : variables)
    {
        block += variable;
        block += L'\0';
    }
    block += L'\0';
    return block;
}

void closeHandle(void*& handle)
{
    if (handle != nullptr)
        CloseHandle(static_cast<HANDLE>(handle));
    handle = nullptr;
}

// Owns the handles of a start until they are handed to the child object.
struct StartHandles
{
    HANDLE childInput = nullptr;  // the child's end of its standard input
    HANDLE ourInput = nullptr;    // our end, which we write
    HANDLE childOutput = nullptr; // the child's end of its standard output
    HANDLE ourOutput = nullptr;   // our end, which we read
    HANDLE childError = nullptr;  // a copy of our standard error for the child
    LPPROC_THREAD_ATTRIBUTE_LIST attributes = nullptr;
    std::vector<char> attributeStorage;

    ~StartHandles()
    {
        if (attributes != nullptr)
            DeleteProcThreadAttributeList(attributes);
        for (HANDLE handle : {childInput, ourInput, childOutput, ourOutput, childError})
            if (handle != nullptr)
                CloseHandle(handle);
    }
};

} // namespace

std::unique_ptr<ChildProcess>
ChildProcess::start(const std::vector<std::string>& arguments,
                    const std::vector<std::pair<std::string, std::string>>& environment)
{
    if (arguments.empty() || arguments[0].empty())
        return nullptr;
    std::wstring program;
    if (!programPath(arguments[0], program))
        return nullptr;

    StartHandles handles;
    // Only the child's ends are inheritable, and only they (and the copy of
    // standard error) are handed on, by the list below.
    SECURITY_ATTRIBUTES inheritable = {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!CreatePipe(&handles.childInput, &handles.ourInput, &inheritable, 0) ||
        !SetHandleInformation(handles.ourInput, HANDLE_FLAG_INHERIT, 0))
        return nullptr;
    if (!CreatePipe(&handles.ourOutput, &handles.childOutput, &inheritable, 0) ||
        !SetHandleInformation(handles.ourOutput, HANDLE_FLAG_INHERIT, 0))
        return nullptr;
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (error != nullptr && error != INVALID_HANDLE_VALUE)
    {
        if (!DuplicateHandle(GetCurrentProcess(), error, GetCurrentProcess(), &handles.childError, 0, TRUE,
                             DUPLICATE_SAME_ACCESS))
            handles.childError = nullptr;
    }

    HANDLE inherited[3] = {handles.childInput, handles.childOutput, handles.childError};
    const DWORD inheritedCount = handles.childError != nullptr ? 3 : 2;
    SIZE_T storage = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &storage);
    handles.attributeStorage.resize(storage);
    handles.attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(handles.attributeStorage.data());
    if (!InitializeProcThreadAttributeList(handles.attributes, 1, 0, &storage))
    {
        handles.attributes = nullptr;
        return nullptr;
    }
    if (!UpdateProcThreadAttribute(handles.attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                   inheritedCount * sizeof(HANDLE), nullptr, nullptr))
        return nullptr;

    STARTUPINFOEXW startup = {};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = handles.childInput;
    startup.StartupInfo.hStdOutput = handles.childOutput;
    startup.StartupInfo.hStdError = handles.childError;
    startup.lpAttributeList = handles.attributes;

    std::wstring line = commandLine(program, arguments);
    std::wstring block = environmentBlock(environment);
    PROCESS_INFORMATION started = {};
    if (!CreateProcessW(program.c_str(), &line[0], nullptr, nullptr, TRUE,
                        CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT | CREATE_NO_WINDOW,
                        &block[0], nullptr, &startup.StartupInfo, &started))
        return nullptr;
    CloseHandle(started.hThread);

    std::unique_ptr<ChildProcess> child(new ChildProcess());
    child->pid_ = static_cast<int>(started.dwProcessId);
    child->process_ = started.hProcess;
    child->input_ = handles.ourInput;
    child->output_ = handles.ourOutput;
    handles.ourInput = nullptr;
    handles.ourOutput = nullptr;
    return child;
}

ChildProcess::~ChildProcess()
{
    closeInput();
    closeHandle(output_);
    if (process_ != nullptr && status_ < 0)
    {
        if (wait(0) < 0)
        {
            TerminateProcess(static_cast<HANDLE>(process_), 128 + 9);
            wait(-1);
        }
    }
    closeHandle(process_);
}

bool ChildProcess::write(const std::string& text)
{
    if (input_ == nullptr)
        return false;
    size_t done = 0;
    while (done < text.size())
    {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(text.size() - done, 1u << 20));
        if (!WriteFile(static_cast<HANDLE>(input_), text.data() + done, chunk, &written, nullptr) ||
            written == 0)
            return false;
        done += written;
    }
    return true;
}

void ChildProcess::closeInput()
{
    closeHandle(input_);
}

bool ChildProcess::readLine(std::string& line, int timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;)
    {
        size_t end = pending_.find('\n');
        if (end != std::string::npos)
        {
            line = pending_.substr(0, end);
            // The child's C runtime writes CR LF in text mode; a line is the
            // same words on every system.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            pending_.erase(0, end + 1);
            return true;
        }
        if (outputEnded_ || output_ == nullptr)
        {
            if (pending_.empty())
                return false;
            line = pending_;
            pending_.clear();
            return true;
        }
        // An anonymous pipe cannot be waited on with a time limit; look
        // whether bytes wait, and sleep a little between looks.
        DWORD available = 0;
        if (!PeekNamedPipe(static_cast<HANDLE>(output_), nullptr, 0, nullptr, &available, nullptr))
        {
            outputEnded_ = true;
            continue;
        }
        if (available == 0)
        {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        char buffer[4096];
        DWORD got = 0;
        const DWORD want = std::min<DWORD>(available, sizeof buffer);
        if (!ReadFile(static_cast<HANDLE>(output_), buffer, want, &got, nullptr) || got == 0)
            outputEnded_ = true;
        else
            pending_.append(buffer, got);
    }
}

int ChildProcess::wait(int timeoutMs)
{
    if (status_ >= 0)
        return status_;
    if (process_ == nullptr)
        return -1;
    const DWORD waited = WaitForSingleObject(static_cast<HANDLE>(process_),
                                             timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs));
    if (waited != WAIT_OBJECT_0)
        return -1;
    DWORD code = 0;
    if (!GetExitCodeProcess(static_cast<HANDLE>(process_), &code))
        return -1;
    // Exit codes are 32 bits here and the caller's status is not negative:
    // a negative code (exit(-1), or a crash's NTSTATUS) reads as 255, the
    // status exit(-1) gives on other systems.
    status_ = code <= 0x7FFFFFFFu ? static_cast<int>(code) : 255;
    return status_;
}

} // namespace os
