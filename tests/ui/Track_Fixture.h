#pragma once

// The track view for each test, in a window of its own, and what the tests draw and look for.

#include "Application.h"
#include "Compare_Model.h"
#include "Delta_Plot_View.h"
#include "Fake_Interaction.h"
#include "Ghost_Builder.h"
#include "Ghost_File.h"
#include "Qt_Text.h"
#include "Test_Registry.h"
#include "Test_Support.h"
#include "Track_Window.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QWheelEvent>

#include <filesystem>
#include <functional>
#include <memory>

namespace trailscope::test {

namespace fs = std::filesystem;

inline TFake_Interaction* fake = nullptr;

inline const QSize Picture_Size(800, 600);
// The demo's rival, which many track view tests compare with the demo.
inline const fs::path Rival_File = fs::path(TRAILSCOPE_SAMPLES) / "Demo_Rival.SEQ";

struct TGhost {
    TFlexible_Byte_Array Image;
    TGhost_Kind Kind = TGhost_Kind::Seq;
};

inline TGhost Load(const fs::path& file) {
    TGhost ghost;
    const TLoad_Result code = Open_Ghost_File(file.string(), ghost.Image, ghost.Kind);
    if (code != Load_Ok)
        qFatal("cannot load %s: %d", file.c_str(), code);
    return ghost;
}

inline TTrack Track_Of(const ghostgen::TGhost_Plan& plan) {
    return Build_Track(TImage_Source(test::Image_Of(plan), test::Kind_Of(plan)));
}

inline QImage Render(const TTrack_Picture& picture, QSize size = Picture_Size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    picture.Paint(painter, size);
    return image;
}

inline bool Near(QColor a, QColor b, int tolerance = 8) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Some pixel within reach of a place has about that colour: a 2-pixel line covers some pixel of
// the 3 x 3 around a point on it whole.
inline bool Drawn_Near(const QImage& image, QPointF at, QColor colour, int reach = 1, int tolerance = 8) {
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            const QPoint p = at.toPoint() + QPoint(dx, dy);
            if (image.rect().contains(p) && Near(image.pixelColor(p), colour, tolerance))
                return true;
        }
    return false;
}

inline bool Inked_Near(const QImage& image, QPointF at) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (image.pixelColor(at.toPoint() + QPoint(dx, dy)) != QColor(Qt::white))
                return true;
    return false;
}

// Records on a grid, 10 units and a tenth of a second apart: no two in one place.
inline ghostgen::TGhost_Plan Grid_Walk(std::size_t count) {
    ghostgen::TGhost_Plan plan = ghostgen::Lap7_Ghost();
    plan.Records.clear();
    for (std::size_t i = 0; i < count; ++i)
        plan.Records.push_back({ghostgen::Seconds(double(i) / 10), ghostgen::Units(double(i % 20) * 10),
                                ghostgen::Units(double(i / 20) * 10), ghostgen::Units(double(i))});
    return plan;
}

inline TFile_Name Name_Of(const fs::path& file) {
    return TFile_Name::From_Bytes(file.string());
}

inline QPointF Screen_Of(const TTrack_Picture& picture, QSizeF size, std::size_t index) {
    const TTrack_Point& p = picture.Track().Points[index];
    return picture.To_Screen(size, p.X(), p.Y());
}

class TTrack_Fixture : public QObject {
    Q_OBJECT

  protected:
    std::unique_ptr<TTrack_Window> window;
    std::unique_ptr<test::TTemp_Dir> dir;
    const fs::path demo = fs::path(TRAILSCOPE_SAMPLES) / "Demo_Loop.SEQ";

    // Shows the ghost as the main window hands it over, and waits for its points.
    void Show(const fs::path& file) {
        std::unique_ptr<TGhost_Source> ghost;
        QCOMPARE(Open_Ghost_Stream(file.string(), ghost), Load_Ok);
        window->Show_Ghost(std::move(ghost), Name_Of(file));
        Wait_Built();
    }
    void Show_Plan(const ghostgen::TGhost_Plan& plan, const std::string& name) {
        ghostgen::Write_File((*dir / name).string(), ghostgen::Build_Ghost(plan));
        Show(*dir / name);
    }
    void Open_Other(const fs::path& file) {
        window->Open_Other(Name_Of(file));
        Wait_Built();
    }
    // The points read, and the delta of a comparison made.
    void Wait_Built() { QTRY_VERIFY(!window->Building() && !window->Computing_Delta()); }
    // Run before the window goes, as a test needs.
    std::function<void()> Before_Cleanup;
    QSizeF View_Size() const { return window->View->size(); }
    void Wheel(QPointF at, int notches) {
        QWheelEvent event(at, window->View->mapToGlobal(at), {}, {0, 120 * notches}, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(window->View, &event);
    }
    QStringList Row(int r) const {
        QStringList cells;
        for (int c = 0; c < window->Compare_Model->columnCount(); ++c)
            cells << window->Compare_Model->index(r, c).data().toString();
        return cells;
    }

  private slots:
    void init() {
        fake->Reset();
        dir = std::make_unique<test::TTemp_Dir>();
        window = std::make_unique<TTrack_Window>(*fake, nullptr);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanup() {
        if (Before_Cleanup)
            Before_Cleanup();
        Before_Cleanup = nullptr;
        window.reset();
        dir.reset();
    }
};

// The pointer moved over a widget, and gone from it, as a mouse sends them.
inline void Move_Over(QWidget* widget, QPointF at) {
    QMouseEvent event(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}
inline void Leave(QWidget* widget) {
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

} // namespace trailscope::test

// The program of the track view's test classes: the application object, the answering seam and
// a settings file of its own.
#define TRAILSCOPE_TRACK_TEST_PROGRAM()                                                                      \
    int main(int argc, char** argv) {                                                                        \
        QStandardPaths::setTestModeEnabled(true);                                                            \
        trailscope::test::TFake_Interaction interaction;                                                     \
        trailscope::test::fake = &interaction;                                                               \
        trailscope::TTrailscope_Application app(argc, argv, interaction);                                    \
        trailscope::test::TTemp_Dir config;                                                                  \
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,                                    \
                           trailscope::Path_To_QString(config.Path()));                                      \
        return trailscope::test::Run_Named_Test(argc, argv);                                                 \
    }
