#include "Text_File.h"

#include "Memory_IO.h"

#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

namespace trailscope {

void Save_Text(std::string_view bytes, const QString& file_name) {
    const std::string name = file_name.toStdString();
    // Replacing by rename would pass over a read-only file; refuse it as writing in place would.
    const QFileInfo existing(file_name);
    if (existing.isFile() && !existing.isWritable())
        throw TIo_Error(name, "Cannot save file", "the file is read-only");
    QSaveFile file(file_name);
    if (!file.open(QIODevice::WriteOnly))
        throw TIo_Error(name, "Cannot save file", file.errorString().toStdString());
    const auto size = static_cast<qint64>(bytes.size());
    if (file.write(bytes.data(), size) != size) {
        const std::string reason = file.errorString().toStdString();
        file.cancelWriting();
        throw TIo_Error(name, "Cannot save file", reason);
    }
    if (!file.commit())
        throw TIo_Error(name, "Cannot save file", file.errorString().toStdString());
}

QString System_Decimal_Separator() {
    const QString separator = QLocale::system().decimalPoint();
    return separator.isEmpty() ? QStringLiteral(".") : separator;
}

} // namespace trailscope
