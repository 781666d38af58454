#pragma once

// Between Qt's strings and the core's UTF-8 text. File names are TFile_Name (File_Name.h).

#include <QFile>
#include <QString>

#include <filesystem>
#include <string>
#include <string_view>

namespace trailscope {

inline QString Utf8_To_QString(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

inline std::string QString_To_Utf8(const QString& text) {
    return text.toStdString();
}

// A path as text; it names the same file again only when the path is UTF-8 (else TFile_Name).
inline QString Path_To_QString(const std::filesystem::path& file_name) {
#if defined(_WIN32)
    return QString::fromStdWString(file_name.native());
#else
    return QFile::decodeName(file_name.c_str());
#endif
}

} // namespace trailscope
