#include "Window_Arguments.h"

#include <QDir>

namespace trailscope {

TWindow_Arguments Parse_Window_Arguments(const QStringList& arguments, const QString& current_folder) {
    using TAction = TWindow_Arguments::TAction;
    TWindow_Arguments result;
    QStringList ghosts;
    bool options_end = false;
    // Help and version win over any mistake elsewhere, as a user asking for them expects.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!options_end && argument == QLatin1String("--")) {
            options_end = true;
        } else if (!options_end && (argument == QLatin1String("-h") || argument == QLatin1String("--help"))) {
            return {TAction::Help};
        } else if (!options_end &&
                   (argument == QLatin1String("-v") || argument == QLatin1String("--version"))) {
            return {TAction::Version};
        } else if (!options_end && argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
            if (result.Message.isEmpty())
                result.Message = QStringLiteral("unknown option '%1'").arg(argument);
        } else {
            ghosts << argument;
        }
    }
    if (result.Message.isEmpty() && ghosts.size() > 1)
        result.Message = QStringLiteral("one ghost at a time (%1 given)").arg(ghosts.size());
    if (!result.Message.isEmpty()) {
        result.Action = TAction::Usage_Error;
        return result;
    }
    if (!ghosts.isEmpty())
        result.Ghost = QDir::cleanPath(QDir(current_folder).absoluteFilePath(ghosts.constFirst()));
    return result;
}

QString Window_Help_Text() {
    return QStringLiteral("Usage: trailscope [GHOST]\n"
                          "Opens the Trailscope window; with GHOST (a .SEQ or .GHT file) it shows that "
                          "ghost at once.\n"
                          "\n"
                          "  -h, --help     show this help and exit\n"
                          "  -v, --version  show the version and exit\n"
                          "\n"
                          "trailscope-cli does the same work without a window.\n");
}

QString Window_Version_Text() {
    return QStringLiteral("trailscope " TRAILSCOPE_VERSION "\n");
}

} // namespace trailscope
