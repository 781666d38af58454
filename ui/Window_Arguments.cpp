/*
 * Turns the raw command line into one action and, for a run, the cleaned path of the ghost to
 * show. The loop sorts arguments into options and ghosts, and help or version returns from inside
 * it. What remains is checked for mistakes first, and only then is the single ghost made absolute
 * against the caller's folder.
 */
#include "Window_Arguments.h"

#include "System_File.h"

namespace trailscope {

TWindow_Arguments Parse_Window_Arguments(const std::vector<std::string>& arguments,
                                         const std::string& current_folder) {
    using TAction = TWindow_Arguments::TAction;
    TWindow_Arguments result;
    std::vector<std::string> ghosts;
    bool options_end = false;
    // Help and version win over any mistake elsewhere, as a user asking for them expects.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // After "--" each later argument is a ghost, so a file named "-h" can be opened as "--
        // -h".
        if (!options_end && argument == "--") {
            options_end = true;
        } else if (!options_end && (argument == "-h" || argument == "--help")) {
            return {TAction::Help};
        } else if (!options_end && (argument == "-v" || argument == "--version")) {
            return {TAction::Version};
        } else if (!options_end && argument.starts_with('-') && argument.size() > 1) {
            // Only the first unknown option is kept for the message, and the loop goes on because
            // a later --help still wins. A lone "-" is too short for this branch and counts as a
            // ghost.
            if (result.Message.isEmpty())
                result.Message =
                    QStringLiteral("unknown option '%1'").arg(TFile_Name::From_Bytes(argument).Shown);
        } else {
            ghosts.push_back(argument);
        }
    }
    if (result.Message.isEmpty() && ghosts.size() > 1)
        result.Message = QStringLiteral("one ghost at a time (%1 given)").arg(ghosts.size());
    if (!result.Message.isEmpty()) {
        result.Action = TAction::Usage_Error;
        return result;
    }
    if (!ghosts.empty()) {
#if defined(_WIN32)
        // A share's file (\\server\share\...), as Explorer gives one: MinGW's std::filesystem
        // takes the name for a folder on the current drive.
        const std::string& name = ghosts.front();
        if (name.size() > 2 && (name[0] == '\\' || name[0] == '/') && (name[1] == '\\' || name[1] == '/')) {
            // The two leading slashes are cut off before the cleaning and put back as backslashes
            // after it, so the name stays a share's.
            result.Ghost = TFile_Name::From_Bytes(
                "\\\\" + sys::Name_Of(sys::Path_Of(name.substr(2)).lexically_normal()));
            return result;
        }
#endif
        const std::filesystem::path ghost = sys::Path_Of(ghosts.front());
        // With the folder /home/u, "../a.SEQ" becomes /home/a.SEQ. The cleaning works on the text
        // alone, so the file need not exist.
        const std::filesystem::path whole =
            ghost.is_absolute() ? ghost : sys::Path_Of(current_folder) / ghost;
        result.Ghost = TFile_Name::From_Bytes(sys::Name_Of(whole.lexically_normal()));
    }
    return result;
}

std::string Current_Folder() {
    std::error_code error;
    // The error_code form reports a failure in error instead of throwing.
    const std::filesystem::path folder = std::filesystem::current_path(error);
    return error ? std::string() : sys::Name_Of(folder);
}

QString Window_Help_Text() {
    return QStringLiteral("Usage: trailscope [GHOST]\n"
                          "Opens the Trailscope window; with GHOST (a .SEQ or .GHT file) it shows that "
                          "ghost at once.\n"
                          "Its track view compares the ghost with up to eight others (the delta, speeds and\n"
                          "corners) and replays the race.\n"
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
