/*
 * Answers the window's requests through real Qt dialogs: the file dialog and the error box each
 * run through exec(), so the caller goes on only once the user has closed them.
 */
#include "User_Interaction.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QScreen>

namespace trailscope {

std::optional<QString> TQt_User_Interaction::Choose_File(QFileDialog& dialog) {
    // An accepted dialog with no file selected counts as a cancel, so constFirst() has an element
    // to return.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

void TQt_User_Interaction::Show_Error(QWidget* parent, const QString& title, const QString& text,
                                      const QString& informative) {
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, parent);
    box.setInformativeText(informative);
    box.adjustSize();
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        box.move(screen->availableGeometry().center() - box.rect().center());
    box.exec();
}

void TQt_User_Interaction::Beep() {
    QApplication::beep();
}

} // namespace trailscope
