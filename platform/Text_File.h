#pragma once

#include <QSaveFile>
#include <QString>
#include <string_view>

namespace trailscope {

// A file written beside its target and put in its place only by Commit(), so that a failure
// leaves an existing file exactly as it was and no partial file. Every failure throws
// TIo_Error naming the file; one not committed is discarded.
class TAtomic_File {
  public:
    explicit TAtomic_File(const QString& file_name);
    void Write(std::string_view bytes);
    void Commit();

  private:
    [[noreturn]] void Fail(const QString& reason);
    QSaveFile file_;
};

// Saves the bytes as the file, atomically.
void Save_Text(std::string_view bytes, const QString& file_name);

// The decimal separator of the user's locale (LC_ALL, LC_NUMERIC, LANG), "." when none gives one.
QString System_Decimal_Separator();

} // namespace trailscope
