#pragma once

// The window's dialogs answered by the test, its error boxes and beeps counted.

#include "User_Interaction.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QList>
#include <QStringList>

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace trailscope::test {

// Answers the window's dialogs and counts its beeps.
class TFake_Interaction final : public TUser_Interaction {
  public:
    struct TError {
        QString Title, Text;
        int Beeps_Before;
        QString Informative;
    };
    // A relative answer is a name typed in the dialog's folder, as a user picks a file there; an
    // empty one takes the name the dialog offers.
    std::deque<std::optional<QString>> Answers;
    QStringList Dialog_Folders;
    std::vector<std::string> Dialog_Real_Folders; // the folders the dialogs showed, as bytes
    QStringList Dialog_Filters;
    QList<TError> Errors;
    int Beeps = 0;

    std::optional<QString> Choose_File(QFileDialog& dialog) override {
        const QString folder = dialog.directory().absolutePath();
        Dialog_Folders << folder + QLatin1Char('/');
        std::error_code unknown;
        Dialog_Real_Folders.push_back(
            std::filesystem::canonical(QFile::encodeName(folder).toStdString(), unknown).string());
        Dialog_Filters << dialog.nameFilters().join(QLatin1Char('|'));
        if (Answers.empty())
            return std::nullopt;
        auto answer = Answers.front();
        Answers.pop_front();
        if (answer && answer->isEmpty() && !dialog.selectedFiles().isEmpty())
            *answer = dialog.selectedFiles().constFirst();
        else if (answer && QDir::isRelativePath(*answer)) // "C:/..." is whole on Windows
            *answer = folder + QLatin1Char('/') + *answer;
        return answer;
    }
    void Show_Error(QWidget*, const QString& title, const QString& text,
                    const QString& informative) override {
        Errors << TError{title, text, Beeps, informative};
    }
    void Beep() override { ++Beeps; }
    void Reset() { *this = TFake_Interaction(); }
};

} // namespace trailscope::test
