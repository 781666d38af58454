#pragma once

#include <QString>
#include <string_view>

namespace trailscope {

// Saves the bytes as the file, atomically: written beside it and put in its place only when
// all is written, so a failure leaves an existing file exactly as it was and no partial file.
// Throws TIo_Error, naming the file, on any failure.
void Save_Text(std::string_view bytes, const QString& file_name);

// The decimal separator of the user's locale (LC_ALL, LC_NUMERIC, LANG), "." when none gives one.
QString System_Decimal_Separator();

} // namespace trailscope
