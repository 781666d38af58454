// Trailscope: the window.

#include "Application.h"
#include "Qt_Text.h"
#include "Window_Arguments.h"
#include "Window_Main.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstdlib>

namespace {

// The arguments as Qt strings; a ghost's name is made absolute first, in bytes, and remembered,
// so that a name that is not UTF-8 still opens the file it names.
QStringList Raw_Arguments(int argc, char** argv) {
    QStringList arguments;
    const std::string folder = QFile::encodeName(QDir::currentPath()).toStdString();
    for (int i = 0; i < argc; ++i) {
        const std::string argument = argv[i];
        if (i == 0 || argument.starts_with('-') || argument.starts_with('/'))
            arguments << trailscope::Remember_File_Name(argument);
        else
            arguments << trailscope::Remember_File_Name(folder + "/" + argument);
    }
    return arguments;
}

} // namespace

int main(int argc, char** argv) {
    using namespace trailscope;
    using TAction = TWindow_Arguments::TAction;
    // Qt's own options are not known yet: only help and version are answered here.
    const TWindow_Arguments early = Parse_Window_Arguments(Raw_Arguments(argc, argv), QDir::currentPath());
    if (early.Action == TAction::Help || early.Action == TAction::Version) {
        const QString text = early.Action == TAction::Help ? Window_Help_Text() : Window_Version_Text();
        std::fputs(text.toLocal8Bit().constData(), stdout);
        return std::fflush(stdout) == 0 ? Exit_Ok : Exit_Io;
    }
    // Without a display Qt would abort; say why instead.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr && std::getenv("DISPLAY") == nullptr &&
        std::getenv("WAYLAND_DISPLAY") == nullptr) {
        std::fprintf(stderr,
                     "trailscope: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not "
                     "set).\nRun it on a desktop, or use trailscope-cli for the same work without a "
                     "window.\n");
        return Exit_No_Display;
    }
    TQt_User_Interaction interaction;
    TTrailscope_Application app(argc, argv, interaction);
    const TWindow_Arguments arguments =
        Parse_Window_Arguments(Raw_Arguments(argc, argv), QDir::currentPath());
    if (arguments.Action == TAction::Usage_Error) {
        std::fprintf(stderr, "trailscope: %s\nTry 'trailscope --help'.\n", qPrintable(arguments.Message));
        return Exit_Usage;
    }
    TSEQ_Reader window(interaction);
    window.show();
    if (!arguments.Ghost.isEmpty())
        window.Open_Ghost_Later(arguments.Ghost);
    return app.exec();
}
