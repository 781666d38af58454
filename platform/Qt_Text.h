#pragma once

// Between Qt's strings and the core's: UTF-8 text, and file names as the bytes the system
// knows them by. For the window and its tests.

#include <QFile>
#include <QString>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace trailscope {

inline QString Utf8_To_QString(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

inline std::string QString_To_Utf8(const QString& text) {
    return text.toStdString();
}

inline QString Path_To_QString(const std::filesystem::path& file_name) {
    return QFile::decodeName(file_name.c_str());
}

// File names that a QString cannot hold as they are (bytes that are not UTF-8 become U+FFFD):
// a name given as bytes is remembered with them, so that the name shown still opens that file.
inline std::map<QString, std::string>& Given_File_Names() {
    static std::map<QString, std::string> names;
    return names;
}

inline std::string File_Bytes(const QString& file_name) {
    const auto given = Given_File_Names().find(file_name);
    return given != Given_File_Names().end() ? given->second : QFile::encodeName(file_name).toStdString();
}

// The name to show for a file name given as bytes; File_Bytes gives those bytes back.
inline QString Remember_File_Name(const std::string& bytes) {
    const QString name = QFile::decodeName(QByteArray::fromStdString(bytes));
    if (QFile::encodeName(name).toStdString() != bytes)
        Given_File_Names()[name] = bytes;
    return name;
}

} // namespace trailscope
