#include "Export_Command.h"

#include "Single_Byte_Text.h"
#include "Text_File.h"

namespace trailscope {

void Write_Script(const TFlexible_Byte_Array& image, bool is_ght, const TExport_Settings& settings,
                  const QString& decimal_separator, TText_List& list) {
    settings.Format->Write(image, list, settings.By_Section, settings.Include_Inter_Sections, is_ght,
                           Utf8_To_Cp1252(settings.Base_Name.toStdString()),
                           Utf8_To_Cp1252(decimal_separator.toStdString()));
    list.Flush();
}

TText_List Build_Script(const TFlexible_Byte_Array& image, bool is_ght, const TExport_Settings& settings,
                        const QString& decimal_separator) {
    TText_List list;
    Write_Script(image, is_ght, settings, decimal_separator, list);
    return list;
}

void Save_Script(const TFlexible_Byte_Array& image, bool is_ght, const TExport_Settings& settings,
                 const QString& file_name) {
    TAtomic_File file(file_name);
    TText_List list([&file](std::string_view chunk) { file.Write(chunk); });
    Write_Script(image, is_ght, settings, System_Decimal_Separator(), list);
    file.Commit();
}

QString Script_File_Path(const TExport_Settings& settings, const QDir& folder) {
    const QString suffix = QString::fromUtf8(settings.Format->Suffix.data(),
                                             static_cast<qsizetype>(settings.Format->Suffix.size()));
    return folder.filePath(settings.Base_Name + suffix);
}

QString Export_Ghost(const TFlexible_Byte_Array& image, bool is_ght, const TExport_Settings& settings,
                     const QDir& folder) {
    const QString path = Script_File_Path(settings, folder);
    Save_Script(image, is_ght, settings, path);
    return path;
}

} // namespace trailscope
