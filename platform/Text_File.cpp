/*
 * Saves bytes through a QSaveFile, which collects them in a temporary file and renames it over the
 * target on commit. Errors in opening, writing and committing all end in Fail, which throws, so a
 * caller that gets past Commit has its file in place.
 */
#include "Text_File.h"

#include "Memory_IO.h"

#include <QFileInfo>
#include <QLocale>

namespace trailscope {

TAtomic_File::TAtomic_File(const QString& file_name) : file_(file_name) {
    // Replacing by rename would pass over a read-only file; refuse it as writing in place would.
    const QFileInfo existing(file_name);
    if (existing.isFile() && !existing.isWritable())
        Fail(QStringLiteral("the file is read-only"));
    if (!file_.open(QIODevice::WriteOnly))
        Fail(file_.errorString());
}

void TAtomic_File::Write(std::string_view bytes) {
    const auto size = static_cast<qint64>(bytes.size());
    // A short write counts as a failure too.
    if (file_.write(bytes.data(), size) != size)
        Fail(file_.errorString());
}

void TAtomic_File::Commit() {
    if (!file_.commit())
        Fail(file_.errorString());
}

void TAtomic_File::Fail(const QString& reason) {
    const std::string name = file_.fileName().toStdString();
    // Gives up the temporary file, so that nothing written so far can reach the target.
    file_.cancelWriting();
    throw TIo_Error(name, "Cannot save file", reason.toStdString());
}

void Save_Text(std::string_view bytes, const QString& file_name) {
    TAtomic_File file(file_name);
    file.Write(bytes);
    file.Commit();
}

QString System_Decimal_Separator() {
    const QString separator = QLocale::system().decimalPoint();
    return separator.isEmpty() ? QStringLiteral(".") : separator;
}

} // namespace trailscope
