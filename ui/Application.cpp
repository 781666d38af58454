#include "Application.h"

#include "Qt_Text.h"
#include "Single_Byte_Text.h"

#include <QFont>
#include <QIcon>
#include <QStyleFactory>
#include <stdexcept>

#if defined(Q_OS_WIN)
#include <QImage>
#include <QPixmap>
#include <windows.h>
#endif

// The icon lives in this static library; its resources must be registered by hand.
static void Init_Resources() {
    Q_INIT_RESOURCE(trailscope);
}

namespace trailscope {

namespace {

QIcon Program_Icon() {
#if defined(Q_OS_WIN)
    // No SVG icon engine there (no Qt SVG): the sizes of the icon resource Explorer shows.
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 256}) {
        const auto handle = static_cast<HICON>(
            ::LoadImageW(::GetModuleHandleW(nullptr), L"IDI_ICON1", IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
        if (handle == nullptr)
            continue;
        icon.addPixmap(QPixmap::fromImage(QImage::fromHICON(handle)));
        ::DestroyIcon(handle);
    }
    return icon;
#else
    return QIcon(QStringLiteral(":/trailscope/trailscope.svg"));
#endif
}

// A sans serif with Liberation Sans's metrics, which the window's pixel layout was drawn with:
// Arial is Windows' own, Liberation Sans was made to match it.
QString Window_Font_Family() {
#if defined(Q_OS_WIN)
    return QStringLiteral("Arial");
#else
    return QStringLiteral("Liberation Sans");
#endif
}

} // namespace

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
    setWindowIcon(Program_Icon());
    setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // Metrics close to the 8-point sans serif that the window's pixel layout was drawn for.
    QFont font(Window_Font_Family());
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
