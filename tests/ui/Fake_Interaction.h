#pragma once

// The window's dialogs answered by the test, its error boxes and beeps counted.

#include "User_Interaction.h"

#include <QFileDialog>
#include <QList>
#include <QStringList>

#include <deque>
#include <optional>

namespace trailscope::test {

// Answers the window's dialogs and counts its beeps.
class TFake_Interaction final : public TUser_Interaction {
  public:
    struct TError {
        QString Title, Text;
        int Beeps_Before;
        QString Informative;
    };
    std::deque<std::optional<QString>> Answers;
    QStringList Dialog_Folders;
    QStringList Dialog_Filters;
    QList<TError> Errors;
    int Beeps = 0;

    std::optional<QString> Choose_File(QFileDialog& dialog) override {
        Dialog_Folders << dialog.directory().absolutePath() + QLatin1Char('/');
        Dialog_Filters << dialog.nameFilters().join(QLatin1Char('|'));
        if (Answers.empty())
            return std::nullopt;
        auto answer = Answers.front();
        Answers.pop_front();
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
