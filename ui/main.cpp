// Trailscope: the window.

#include "Main.h"
#include "Application.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    // Without a display Qt would abort; say why instead.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr && std::getenv("DISPLAY") == nullptr &&
        std::getenv("WAYLAND_DISPLAY") == nullptr) {
        std::fprintf(stderr,
                     "trailscope: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not "
                     "set).\nRun it on a desktop, or use trailscope-cli for the same work without a "
                     "window.\n");
        return 1;
    }
    trailscope::TQt_User_Interaction interaction;
    trailscope::TTrailscope_Application app(argc, argv, interaction);
    trailscope::TSEQ_Reader window(interaction);
    window.show();
    return app.exec();
}
