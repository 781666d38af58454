#pragma once

// The application object of the window: its title, look and the report of errors that escape
// a handler.

#include "Memory_IO.h"
#include "User_Interaction.h"

#include <QApplication>
#include <exception>
#include <string>

namespace trailscope {

inline const QString Application_Title = QStringLiteral("Trailscope V" TRAILSCOPE_VERSION);

// Reports an error that a command raised and did not handle, as the application's error box.
void Report_Unhandled_Error(TUser_Interaction& interaction, const std::exception& error);

// The box of a ghost that could not be opened: the code in the game's words, the file and the
// reason in plain ones beneath.
void Report_Load_Failure(TUser_Interaction& interaction, QWidget* parent, TLoad_Result code,
                         const std::string& file_bytes);

// The application object: an error that escapes an event handler is reported, and the program
// goes on in its loop with the state that the handler had reached.
class TTrailscope_Application : public QApplication {
  public:
    TTrailscope_Application(int& argc, char** argv, TUser_Interaction& interaction);
    bool notify(QObject* receiver, QEvent* event) override;
    TUser_Interaction& Interaction() const { return interaction_; }

  private:
    TUser_Interaction& interaction_;
};

} // namespace trailscope
