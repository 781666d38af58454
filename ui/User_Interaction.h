#pragma once

// The seam between the window and what is modal or noisy (file dialog, error box, beep), so
// that tests can answer it.

#include <QString>
#include <optional>

class QFileDialog;
class QWidget;

namespace trailscope {

// The modal parts of the window, and the beep: tests answer them through this seam.
class TUser_Interaction {
  public:
    virtual ~TUser_Interaction() = default;
    // Shows the dialog; the chosen name, or nothing when the user cancels.
    virtual std::optional<QString> Choose_File(QFileDialog& dialog) = 0;
    // A modal error box with an error icon and one OK button, centred on the screen; the
    // informative text, when given, stands under the text.
    virtual void Show_Error(QWidget* parent, const QString& title, const QString& text,
                            const QString& informative = {}) = 0;
    virtual void Beep() = 0;
};

class TQt_User_Interaction final : public TUser_Interaction {
  public:
    std::optional<QString> Choose_File(QFileDialog& dialog) override;
    void Show_Error(QWidget* parent, const QString& title, const QString& text,
                    const QString& informative) override;
    void Beep() override;
};

} // namespace trailscope
