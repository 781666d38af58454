/*
 * Turns a ghost, a format and the user's options into a finished file. Save_Export ties a text
 * list to an atomic file through a sink, lets Write_Export run the format's writer and flush the
 * list, and only then commits. Export_File_Path works out the name beforehand and, on Windows,
 * cleans its last component with Windows_File_Name.
 */
#include "Export_Command.h"

#include "Atomic_File.h"

#include <cctype>

namespace trailscope {

void Write_Export(const TGhost_Source& ghost, const TExport_Format& format, const TExport_Options& options,
                  TText_List& list) {
    format.Write(ghost, list, options);
    list.Flush();
}

namespace {

bool Is_Device_Name(std::string_view name) {
    // Windows takes the part before the first dot, without its trailing spaces.
    std::string_view stem = name.substr(0, name.find('.'));
    // For a stem of spaces only, find_last_not_of gives npos, and adding 1 wraps it to 0, which
    // leaves an empty stem.
    stem = stem.substr(0, stem.find_last_not_of(' ') + 1);
    std::string upper(stem);
    // Only ASCII letters change, so the bytes of the UTF-8 superscripts compared below stay
    // intact.
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL")
        return true;
    if (!upper.starts_with("COM") && !upper.starts_with("LPT"))
        return false;
    // Exactly one digit counts: "COM1" is a device name, "COM10" is not.
    const std::string_view number = std::string_view(upper).substr(3);
    // A digit, or a superscript one, two or three (U+00B9, U+00B2, U+00B3 in UTF-8).
    return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') || number == "\xC2\xB9" ||
           number == "\xC2\xB2" || number == "\xC2\xB3";
}

} // namespace

std::string Windows_File_Name(std::string_view name) {
    std::string file(name);
    for (char& c : file)
        if (static_cast<unsigned char>(c) < 0x20 ||
            std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos)
            c = '_';
    for (auto end = file.rbegin(); end != file.rend() && (*end == '.' || *end == ' '); ++end)
        *end = '_';
    // Tested after the replacements, which can already have broken up a device name: "CON." is
    // "CON_" by now and needs no prefix, while "CON.txt" becomes "_CON.txt".
    if (Is_Device_Name(file))
        file.insert(0, "_");
    return file;
}

std::string Export_File_Path(const TExport_Format& format, const TExport_Options& options,
                             const std::string& folder) {
    std::string name = options.Base_Name;
    name += format.Suffix;
#ifdef _WIN32
    const std::size_t separator = name.find_last_of("/\\");
    const std::size_t base_at = separator == std::string::npos ? 0 : separator + 1;
    // Only the part after the last separator is cleaned, so the colon in "C:\runs\a" survives,
    // while "C:a" becomes "C_a".
    name.replace(base_at, std::string::npos, Windows_File_Name(std::string_view(name).substr(base_at)));
    const bool absolute = name.starts_with('/') || name.starts_with('\\') ||
                          (name.size() > 2 && std::isalpha(static_cast<unsigned char>(name[0])) &&
                           name[1] == ':' && (name[2] == '/' || name[2] == '\\'));
#else
    const bool absolute = name.starts_with('/');
#endif
    if (absolute || folder.empty())
        return name;
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

bool Save_Export(const TGhost_Source& ghost, const TExport_Format& format, const TExport_Options& options,
                 const std::string& file_name) {
    // The list's sink refers to the file, so the file is declared first and outlives the list. If
    // the writer throws, Commit is not reached.
    TAtomic_File file(file_name);
    TText_List list([&file](std::string_view chunk) { file.Write(chunk); });
    Write_Export(ghost, format, options, list);
    file.Commit();
    return file.Replaces();
}

} // namespace trailscope
