#include "Application.h"

#include "Qt_Text.h"
#include "Single_Byte_Text.h"

#include <QFont>
#include <QIcon>
#include <QStyleFactory>
#include <stdexcept>

// The icon lives in this static library; its resources must be registered by hand.
static void Init_Resources() {
    Q_INIT_RESOURCE(trailscope);
}

namespace trailscope {

void Report_Unhandled_Error(TUser_Interaction& interaction, const std::exception& error) {
    interaction.Show_Error(nullptr, Application_Title, QString::fromUtf8(error.what()));
}

void Report_Load_Failure(TUser_Interaction& interaction, QWidget* parent, TLoad_Result code,
                         const std::string& file_bytes) {
    interaction.Show_Error(parent, QStringLiteral("Error"),
                           QStringLiteral("Erreur lecture du fichier. Code : ") + QString::number(code),
                           Utf8_To_QString(Readable_Text(file_bytes) + ": " + Load_Result_Reason(code)));
}

TTrailscope_Application::TTrailscope_Application(int& argc, char** argv, TUser_Interaction& interaction)
    : QApplication(argc, argv), interaction_(interaction) {
    Init_Resources();
    // Not the display name: Qt would append that to every window caption.
    setApplicationName(Application_Title);
    setDesktopFileName(QStringLiteral("trailscope"));
    setWindowIcon(QIcon(QStringLiteral(":/trailscope/trailscope.svg")));
    setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // Metrics close to the 8-point sans serif that the window's pixel layout was drawn for.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);
    setFont(font);
}

bool TTrailscope_Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        Report_Unhandled_Error(interaction_, error);
    } catch (...) {
        Report_Unhandled_Error(interaction_, std::runtime_error("Unknown error"));
    }
    return false;
}

} // namespace trailscope
