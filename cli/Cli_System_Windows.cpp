#include "Cli_System.h"

#include "Command_Support.h"
#include "System_File.h"
#include "Wildcard.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <shellapi.h> // needs windows.h before it

namespace trailscope::cli {

namespace {

std::string Utf8_Of(const wchar_t* text, int length) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(std::max(size, 0)), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, length, bytes.data(), size, nullptr, nullptr);
    return bytes;
}

UINT console_code_page = 0;

void Restore_Console() {
    ::SetConsoleOutputCP(console_code_page);
}

// Letter case as the file system ignores it.
bool Same_Letter(wchar_t a, wchar_t b) {
    return a == b || ::CompareStringOrdinal(&a, 1, &b, 1, TRUE) == CSTR_EQUAL;
}

} // namespace

std::vector<std::string> Program_Arguments(int, char**) {
    // The CRT's argv is in the ANSI code page, which cannot hold every name; the UTF-16 command
    // line can.
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 1; wide != nullptr && i < count; ++i)
        arguments.push_back(Utf8_Of(wide[i], static_cast<int>(std::wcslen(wide[i]))));
    ::LocalFree(wide);
    return arguments;
}

void Prepare_Standard_Output() {
    // Our texts carry their own line ends (the scripts CR LF); text mode would make CR CR LF.
    (void)_setmode(_fileno(stdout), _O_BINARY);
    // The console shows our UTF-8 as UTF-8 while we run, and the user's code page afterwards.
    if (Output_Is_Terminal() && console_code_page == 0) {
        console_code_page = ::GetConsoleOutputCP();
        ::SetConsoleOutputCP(CP_UTF8);
        std::atexit(Restore_Console);
    }
}

bool Output_Is_Terminal() {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

int Run_Without_Command(const std::string& help, const std::function<bool(const std::string&)>& write) {
    std::wstring self(MAX_PATH, L'\0');
    for (DWORD got = 0;; self.resize(self.size() * 2)) {
        got = ::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
        if (got < self.size()) {
            self.resize(got);
            break;
        }
    }
    const std::filesystem::path window = std::filesystem::path(self).replace_filename(L"trailscope.exe");
    std::error_code unknown;
    const std::string where =
        std::filesystem::is_regular_file(window, unknown)
            ? "\nThe window: " + sys::Name_Of(window) + " (or Trailscope in the Start menu).\n"
            : "\nThe window, trailscope.exe, comes in the same zip and installer as this program.\n";
    const bool written = write(help + where);
    // A console that closes with the program (started from Explorer) would take the text with it.
    DWORD processes[2];
    if (::GetConsoleProcessList(processes, 2) == 1) {
        (void)write("\nPress Enter to close this window.\n");
        (void)std::getchar();
    }
    return written ? 0 : Exit_Io;
}

std::vector<std::string> Expand_Wildcards(const std::vector<std::string>& operands) {
    std::vector<std::string> expanded;
    for (const std::string& operand : operands) {
        const std::size_t separator = sys::Last_Separator(operand);
        const std::size_t base_at = separator == std::string::npos ? 0 : separator + 1;
        const std::string folder = operand.substr(0, base_at);
        const std::string pattern = operand.substr(base_at);
        if (pattern.find_first_of("*?") == std::string::npos) {
            expanded.push_back(operand);
            continue;
        }
        // Our own matching over the whole folder: FindFirstFileW's pattern also matches the
        // short 8.3 names, so that *.SEQ would take a.SEQUENCE.
        const std::wstring wide_pattern = sys::Path_Of(pattern).wstring();
        std::vector<std::string> matches;
        WIN32_FIND_DATAW found{};
        const HANDLE search = ::FindFirstFileW((sys::Path_Of(folder).wstring() + L"*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                // A folder is never a ghost, and . and .. are not what the user meant.
                if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
                    Wildcard_Matches<wchar_t>(wide_pattern, found.cFileName, Same_Letter))
                    matches.push_back(
                        folder + Utf8_Of(found.cFileName, static_cast<int>(std::wcslen(found.cFileName))));
            } while (::FindNextFileW(search, &found));
            ::FindClose(search);
        }
        if (matches.empty()) {
            expanded.push_back(operand);
            continue;
        }
        std::sort(matches.begin(), matches.end());
        expanded.insert(expanded.end(), matches.begin(), matches.end());
    }
    return expanded;
}

bool TFile_Name_Less::operator()(const std::wstring& a, const std::wstring& b) const {
    return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()),
                                  TRUE) == CSTR_LESS_THAN;
}

} // namespace trailscope::cli
