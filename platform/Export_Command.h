#pragma once

#include "Base_Structure.h"
#include "Export_Formats.h"

#include <QDir>
#include <QString>

namespace trailscope {

struct TExport_Settings {
    const TExport_Format* Format = &Export_Formats[0];
    bool By_Section = false;
    bool Include_Inter_Sections = true;
    QString Base_Name; // the layer base name, as the user sees it
};

// Fills the list with the script of the ghost as its file holds it: names and separator as
// single bytes. A list with a sink passes the script on as it is made.
void Write_Script(const TFlexible_Byte_Array& image, bool is_ght, const TExport_Settings& settings,
                  const QString& decimal_separator, TText_List& list);

// The whole script in memory.
TText_List Build_Script(const TFlexible_Byte_Array& image, bool is_ght, const TExport_Settings& settings,
                        const QString& decimal_separator);

// The base name followed by the format's suffix, relative to folder unless it is absolute.
QString Script_File_Path(const TExport_Settings& settings, const QDir& folder);

// Writes the script atomically as the file; the locale gives the decimal separator.
void Save_Script(const TFlexible_Byte_Array& image, bool is_ght, const TExport_Settings& settings,
                 const QString& file_name);

// Saves the script at Script_File_Path and returns that path. Throws TIo_Error.
QString Export_Ghost(const TFlexible_Byte_Array& image, bool is_ght, const TExport_Settings& settings,
                     const QDir& folder);

} // namespace trailscope
