/*
 * Turns a ghost image into text through the format the settings choose, then returns it in memory
 * or streams it into a file. Both ways go through Write_Export, so they share one writer and one
 * set of options. For a file, the list passes its chunks to an atomic file, which is committed
 * last.
 */
#include "Export_Command.h"

#include "Atomic_File.h"
#include "Single_Byte_Text.h"

#include <QFile>

namespace trailscope {

TExport_Options Export_Options_Of(const TExport_Settings& settings, bool is_ght) {
    return {.Is_Ght = is_ght,
            .By_Section = settings.By_Section,
            .Include_Inter_Sections = settings.Include_Inter_Sections,
            .Base_Name = Utf8_To_Cp1252(settings.Base_Name.toStdString())};
}

void Write_Export(const TFlexible_Byte_Array& image, bool is_ght, const TExport_Settings& settings, TText_List& list) {
    settings.Format->Write(image, list, Export_Options_Of(settings, is_ght));
    // Hands on what the list still holds, so that the file has the whole text before Save_Export
    // commits it.
    list.Flush();
}

TText_List Build_Export(const TFlexible_Byte_Array& image, bool is_ght, const TExport_Settings& settings) {
    TText_List list;
    Write_Export(image, is_ght, settings, list);
    return list;
}

bool Save_Export(const TFlexible_Byte_Array& image, bool is_ght, const TExport_Settings& settings,
                 const QString& file_name) {
    TAtomic_File file(QFile::encodeName(file_name).toStdString());
    // The sink borrows file by reference, so file is declared first and outlives the list.
    TText_List list([&file](std::string_view chunk) { file.Write(chunk); });
    Write_Export(image, is_ght, settings, list);
    file.Commit();
    return file.Replaces();
}

QString Export_File_Path(const TExport_Settings& settings, const QDir& folder) {
    // The suffix is passed with its length, so it need not end in a null.
    const QString suffix = QString::fromUtf8(settings.Format->Suffix.data(),
                                             static_cast<qsizetype>(settings.Format->Suffix.size()));
    return folder.filePath(settings.Base_Name + suffix);
}

QString Export_Ghost(const TFlexible_Byte_Array& image, bool is_ght, const TExport_Settings& settings,
                     const QDir& folder) {
    const QString path = Export_File_Path(settings, folder);
    Save_Export(image, is_ght, settings, path);
    return path;
}

} // namespace trailscope
