// Trailscope: the window.

#include "Application.h"
#include "Window_Arguments.h"
#include "Window_Main.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <QStringList>
#include <windows.h>

#include <shellapi.h> // needs windows.h before it
#endif

namespace {

#if defined(_WIN32)
// Before the application object: the CRT's argv is in the ANSI code page, which cannot hold
// every name; the UTF-16 command line can.
std::vector<std::string> Arguments(int, char**) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 0; wide != nullptr && i < count; ++i)
        arguments.push_back(QString::fromWCharArray(wide[i]).toStdString());
    ::LocalFree(wide);
    return arguments;
}

// After it: Qt's, from the same command line, without the options Qt took.
std::vector<std::string> Arguments_Left() {
    std::vector<std::string> arguments;
    for (const QString& argument : QCoreApplication::arguments())
        arguments.push_back(argument.toStdString());
    return arguments;
}

// A program without a console of its own (the window's) prints into the console it was started
// from, if any; output already redirected stays where it goes. False when there is neither, as
// from Explorer.
bool Print_To_Console() {
    const HANDLE out = ::GetStdHandle(STD_ERROR_HANDLE);
    if (out != nullptr && out != INVALID_HANDLE_VALUE)
        return true;
    if (!::AttachConsole(ATTACH_PARENT_PROCESS))
        return false;
    (void)std::freopen("CONOUT$", "w", stdout);
    (void)std::freopen("CONOUT$", "w", stderr);
    return true;
}
#else
std::vector<std::string> Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

bool Print_To_Console() {
    return true;
}
#endif

} // namespace

int main(int argc, char** argv) {
    using namespace trailscope;
    using TAction = TWindow_Arguments::TAction;
    // Qt's own options are not known yet: only help and version are answered here.
    const TWindow_Arguments early = Parse_Window_Arguments(Arguments(argc, argv), Current_Folder());
    const bool can_print = early.Action == TAction::Run || Print_To_Console();
    if (early.Action == TAction::Help || early.Action == TAction::Version) {
        const QString text = early.Action == TAction::Help ? Window_Help_Text() : Window_Version_Text();
        std::fputs(text.toLocal8Bit().constData(), stdout);
        return std::fflush(stdout) == 0 ? Exit_Ok : Exit_Io;
    }
#if !defined(_WIN32)
    // Without a display Qt would abort; say why instead. Windows always has one.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr && std::getenv("DISPLAY") == nullptr &&
        std::getenv("WAYLAND_DISPLAY") == nullptr) {
        std::fprintf(stderr,
                     "trailscope: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not "
                     "set).\nRun it on a desktop, or use trailscope-cli for the same work without a "
                     "window.\n");
        return Exit_No_Display;
    }
#endif
    TQt_User_Interaction interaction;
    TTrailscope_Application app(argc, argv, interaction);
#if defined(_WIN32)
    const TWindow_Arguments arguments = Parse_Window_Arguments(Arguments_Left(), Current_Folder());
#else
    const TWindow_Arguments arguments = Parse_Window_Arguments(Arguments(argc, argv), Current_Folder());
#endif
    if (arguments.Action == TAction::Usage_Error) {
        // Started from Explorer (files dropped on it), the message has nowhere else to show.
        if (!can_print)
            interaction.Show_Error(nullptr, Application_Title, arguments.Message, QString());
        std::fprintf(stderr, "trailscope: %s\nTry 'trailscope --help'.\n", qPrintable(arguments.Message));
        return Exit_Usage;
    }
    TSEQ_Reader window(interaction);
    window.show();
    if (!arguments.Ghost.Empty())
        window.Open_Ghost_Later(arguments.Ghost);
    return app.exec();
}
