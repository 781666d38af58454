/*
 * Carries a file name as the bytes to open and the text to show, since the text alone can lose
 * bytes. Names are built from either side, and TDialog_Folder takes one through a Qt dialog: its
 * constructor settles the path Qt is given, Show_In sets up the dialog, and Chosen turns the
 * answer back into bytes. The object must outlive the dialog's use of that path.
 */
#include "File_Name.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QUrl>

#if defined(__linux__)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace trailscope {

namespace {

std::string Encoded(const QString& shown) {
#if defined(_WIN32)
    return shown.toStdString(); // the core opens UTF-8 names as UTF-16 there
#else
    return QFile::encodeName(shown).toStdString();
#endif
}

QString Decoded(const std::string& bytes) {
#if defined(_WIN32)
    return QString::fromStdString(bytes);
#else
    return QFile::decodeName(QByteArray::fromStdString(bytes));
#endif
}

std::size_t Last_Slash(const std::string& bytes) {
    return bytes.find_last_of("/\\");
}

} // namespace

TFile_Name TFile_Name::From_Bytes(std::string bytes) {
    // Decoded first, since the next line moves the bytes away.
    QString shown = Decoded(bytes);
    return {std::move(shown), std::move(bytes)};
}

TFile_Name TFile_Name::From_Shown(const QString& shown) {
    return {shown, Encoded(shown)};
}

std::optional<TFile_Name> TFile_Name::From_Url(const QUrl& url) {
    if (!url.isLocalFile())
        return std::nullopt;
#if defined(_WIN32)
    return From_Shown(url.toLocalFile()); // names are UTF-16 there, which Qt's text holds whole
#else
    // toLocalFile() would decode %E9 into U+FFFD; the encoded path still holds the byte.
    const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    return From_Bytes(bytes.toStdString());
#endif
}

TFile_Name TFile_Name::Folder() const {
    const std::size_t slash = Last_Slash(Bytes);
    // The slash stays with the folder: "runs/LAP7.SEQ" gives "runs/" here and "LAP7.SEQ" from
    // Leaf().
    return slash == std::string::npos ? TFile_Name{} : From_Bytes(Bytes.substr(0, slash + 1));
}

TFile_Name TFile_Name::Leaf() const {
    const std::size_t slash = Last_Slash(Bytes);
    return slash == std::string::npos ? *this : From_Bytes(Bytes.substr(slash + 1));
}

TDialog_Folder::TDialog_Folder(const TFile_Name& folder) : folder_(folder) {
    // The size check keeps the root "/" whole.
    while (folder_.Bytes.size() > 1 && folder_.Bytes.back() == '/')
        folder_ = TFile_Name::From_Bytes(folder_.Bytes.substr(0, folder_.Bytes.size() - 1));
    path_ = folder_.Shown;
#if defined(__linux__)
    // A folder byte E9 shows as U+FFFD, which encodes as EF BF BD; the bytes differ, so the folder
    // is reached through a descriptor. If the open fails, path_ stays the shown text.
    if (Encoded(folder_.Shown) != folder_.Bytes) {
        descriptor_ = ::open(folder_.Bytes.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (descriptor_ >= 0)
            path_ = QStringLiteral("/proc/self/fd/%1").arg(descriptor_);
    }
#endif
}

TDialog_Folder::~TDialog_Folder() {
#if defined(__linux__)
    if (descriptor_ >= 0)
        ::close(descriptor_);
#endif
}

void TDialog_Folder::Show_In(QFileDialog& dialog, const std::optional<TFile_Name>& offered) {
    dialog.setDirectory(path_);
    offered_ = offered;
    if (offered)
        dialog.selectFile(offered->Shown);
}

TFile_Name TDialog_Folder::Chosen(const QString& chosen) const {
    QString prefix = path_;
    if (!prefix.endsWith(QLatin1Char('/')))
        prefix += QLatin1Char('/');
    // For a file outside the folder given, the dialog's text is all there is to go by.
    if (!chosen.startsWith(prefix))
        return TFile_Name::From_Shown(chosen);
    std::string folder = folder_.Bytes;
    if (!folder.ends_with('/'))
        folder += '/';
    const QString leaf = chosen.mid(prefix.size());
    // With "LAP" offered and "LAP.SEQ" chosen, the offered bytes are kept and only ".SEQ" is
    // encoded.
    if (offered_ && leaf.startsWith(offered_->Shown))
        return TFile_Name::From_Bytes(folder + offered_->Bytes + Encoded(leaf.mid(offered_->Shown.size())));
    return TFile_Name::From_Bytes(folder + Encoded(leaf));
}

} // namespace trailscope
