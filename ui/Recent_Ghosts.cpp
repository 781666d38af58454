/*
 * Keeps a list of ghost files and one folder name between runs through QSettings. Load fills
 * files_, Remember edits it and writes it back at once when it differs, and the folder goes
 * straight to and from the settings with no copy held here. Load has to come before the first
 * Remember, or the stored list is replaced by one that began empty.
 */
#include "Recent_Ghosts.h"

#include <QSettings>

#include <algorithm>
#include <memory>

namespace trailscope {

namespace {

const QString Last_Folder_Key = QStringLiteral("window/last_folder");
const QString Recent_Key = QStringLiteral("window/recent_ghosts");

// Not under the application name, which carries the version: an upgrade keeps what was stored.
std::unique_ptr<QSettings> Stored() {
    return std::make_unique<QSettings>(QStringLiteral("trailscope"), QStringLiteral("trailscope"));
}

// Names are stored as bytes; an earlier version stored them as text.
TFile_Name Name_Of(const QVariant& value) {
    if (value.typeId() == QMetaType::QByteArray)
        return TFile_Name::From_Bytes(value.toByteArray().toStdString());
    return TFile_Name::From_Shown(value.toString());
}

QVariant Value_Of(const TFile_Name& name) {
    return QByteArray::fromStdString(name.Bytes);
}

} // namespace

void TRecent_Ghosts::Load() {
    files_.clear();
    for (const QVariant& value : Stored()->value(Recent_Key).toList())
        if (files_.size() < Limit)
            files_.push_back(Name_Of(value));
}

QStringList TRecent_Ghosts::Shown() const {
    QStringList shown;
    for (const TFile_Name& file : files_)
        shown << file.Shown;
    return shown;
}

bool TRecent_Ghosts::Remember(const TFile_Name& file, bool opened) {
    std::vector<TFile_Name> recent = files_;
    // Taken out first, a ghost opened again moves instead of appearing twice: A, B, C with C
    // opened becomes C, A, B.
    std::erase(recent, file);
    if (opened) {
        recent.insert(recent.begin(), file);
        if (recent.size() > Limit)
            recent.resize(Limit);
    }
    // Opening the ghost already on top gives the same list, so nothing is written.
    if (recent == files_)
        return false;
    files_ = std::move(recent);
    QVariantList values;
    for (const TFile_Name& name : files_)
        values << Value_Of(name);
    Stored()->setValue(Recent_Key, values);
    return true;
}

TFile_Name TRecent_Ghosts::Stored_Folder() const {
    const QVariant value = Stored()->value(Last_Folder_Key);
    return value.isValid() ? Name_Of(value) : TFile_Name{};
}

void TRecent_Ghosts::Store_Folder(const TFile_Name& folder) {
    Stored()->setValue(Last_Folder_Key, Value_Of(folder));
}

} // namespace trailscope
