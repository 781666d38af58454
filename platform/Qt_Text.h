#pragma once

// Between Qt's strings and the core's: UTF-8 text, and file names as the bytes the system
// knows them by. For the window and its tests.

#include <QFile>
#include <QString>

#include <filesystem>
#include <string>
#include <string_view>

namespace trailscope {

inline QString Q(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

inline std::string S(const QString& text) {
    return text.toStdString();
}

inline QString Q_File(const std::filesystem::path& file_name) {
    return QFile::decodeName(file_name.c_str());
}

inline std::string File_Bytes(const QString& file_name) {
    return QFile::encodeName(file_name).toStdString();
}

} // namespace trailscope
