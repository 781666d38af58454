// The track view's keys wherever the focus is in its window, as a user meets them after a click
// on any of its controls; the plot's own keys and its pinned cursor within the window.

#include "Delta_Panel.h"
#include "Track_Fixture.h"
#include "Track_View.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

using namespace trailscope;
using namespace trailscope::test;

namespace {

void Send_Mouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButtons buttons = Qt::NoButton) {
    QMouseEvent event(type, at, widget->mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

class Track_Keys_Test : public TTrack_Fixture {
    Q_OBJECT

    void Compare_Demo() {
        Show(demo);
        Open_Other(Rival_File);
        QVERIFY(window->Delta());
    }
    // Focus as a click leaves it, in an active window: a shortcut of the window needs both.
    void Focus(QWidget* widget) {
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        widget->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), widget);
    }
    QWidget* Control(const QString& name) const {
        if (name == QLatin1String("lap check box"))
            return window->Layer_Boxes[Lap2_Layer];
        if (name == QLatin1String("Fit button"))
            return window->Fit_Button;
        if (name == QLatin1String("Map follows"))
            return window->Delta_Panel->Map_Follows_Box;
        return window->findChild<QWidget*>(name);
    }

  private slots:
    void map_keys_work_wherever_the_focus_is_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("arrows"); // the arrows move the map from there too
        QTest::newRow("Colour by") << QStringLiteral("Colouring_Box") << false;
        QTest::newRow("a lap check box") << QStringLiteral("lap check box") << true;
        QTest::newRow("Fit (F)") << QStringLiteral("Fit button") << true;
        QTest::newRow("the delta's lap") << QStringLiteral("Reference_Lap_Box") << false;
        QTest::newRow("the other's lap") << QStringLiteral("Other_Lap_Box") << false;
        QTest::newRow("Map follows the plot") << QStringLiteral("Map follows") << true;
        QTest::newRow("the compare table") << QStringLiteral("Compare_Table") << false;
        QTest::newRow("the map") << QStringLiteral("Track_View") << true;
    }

    void map_keys_work_wherever_the_focus_is() {
        QFETCH(QString, control);
        QFETCH(bool, arrows);
        Compare_Demo();
        QWidget* focused = Control(control);
        QVERIFY(focused && focused->isVisible());
        Focus(focused);
        TTrack_Picture& picture = window->View->Picture;
        const double fitted = picture.Scale();
        QTest::keyClick(focused, Qt::Key_Plus, Qt::ShiftModifier);
        QCOMPARE(picture.Scale(), fitted * TViewport::Zoom_Factor);
        QTest::keyClick(focused, Qt::Key_Equal);
        QCOMPARE(picture.Scale(), fitted * TViewport::Zoom_Factor * TViewport::Zoom_Factor);
        QTest::keyClick(focused, Qt::Key_Minus);
        QCOMPARE(picture.Scale(), fitted * TViewport::Zoom_Factor);
        QTest::keyClick(focused, Qt::Key_F);
        QCOMPARE(picture.Scale(), fitted);
        QCOMPARE(QApplication::focusWidget(), focused);
        const QPointF centre =
            picture.To_Ghost(View_Size(), {View_Size().width() / 2, View_Size().height() / 2});
        QTest::keyClick(focused, Qt::Key_Right);
        const QPointF moved =
            picture.To_Ghost(View_Size(), {View_Size().width() / 2, View_Size().height() / 2});
        QCOMPARE(moved.x() > centre.x(), arrows);
        if (arrows)
            QCOMPARE(QApplication::focusWidget(), focused);
    }

    // A text field keeps every key typed into it.
    void a_text_field_keeps_its_keys() {
        Show(demo);
        auto* field = new QLineEdit(window.get());
        field->show();
        Focus(field);
        const double fitted = window->View->Picture.Scale();
        QTest::keyClicks(field, QStringLiteral("+=-f"));
        QCOMPARE(field->text(), QStringLiteral("+=-f"));
        QCOMPARE(window->View->Picture.Scale(), fitted);
    }

    // With the plot focused its keys are its own: + zooms the plot, not the map.
    void the_plot_keeps_its_keys() {
        Compare_Demo();
        TDelta_Plot_View* plot = window->Delta_Panel->Plot;
        Focus(plot);
        const double fitted = window->View->Picture.Scale(), length = window->Delta()->Delta->Length;
        QTest::keyClick(plot, Qt::Key_Plus, Qt::ShiftModifier);
        QCOMPARE(window->View->Picture.Scale(), fitted);
        QVERIFY(std::abs(plot->To() - plot->From() - length / TDelta_Plot_View::Wheel_Factor) < 1e-6);
        QTest::keyClick(plot, Qt::Key_F);
        QCOMPARE(plot->To() - plot->From(), length);
        // Its arrows step its cursor, and the map marks both cars there.
        QTest::keyClick(plot, Qt::Key_Right);
        QVERIFY(plot->Cursor() && window->View->Picture.Cars);
        QCOMPARE(window->View->Picture.Scale(), fitted);
    }

    // A pinned cursor keeps both cars on the map while the pointer is elsewhere, on the map too.
    void a_pinned_cursor_keeps_the_cars_on_the_map() {
        Compare_Demo();
        TDelta_Plot_View* plot = window->Delta_Panel->Plot;
        const QPointF at(plot->X_Of(plot->size(), 900), plot->height() / 2.0);
        Send_Mouse(plot, QEvent::MouseMove, at);
        Send_Mouse(plot, QEvent::MouseButtonPress, at, Qt::LeftButton);
        Send_Mouse(plot, QEvent::MouseButtonRelease, at);
        QVERIFY(plot->Pinned());
        const std::optional<TTrack_Picture::TCars> cars = window->View->Picture.Cars;
        QVERIFY(cars);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(plot, &leave);
        const TTrack& track = window->View->Picture.Track();
        Send_Mouse(window->View, QEvent::MouseMove,
                   Screen_Of(window->View->Picture, View_Size(), track.Points.size() / 2));
        QVERIFY(window->View->Picture.Hovered);
        QVERIFY(window->View->Picture.Cars);
        QCOMPARE(window->View->Picture.Cars->Reference.X, cars->Reference.X);
        QCOMPARE(window->View->Picture.Cars->Others.at(0).Y, cars->Others.at(0).Y);
        QApplication::sendEvent(window->View, &leave);
        QVERIFY(window->View->Picture.Cars);
        // Escape lets it go, and the cars with it.
        Focus(plot);
        QTest::keyClick(plot, Qt::Key_Escape);
        QVERIFY(!plot->Pinned() && !window->View->Picture.Cars);
    }
};

TRAILSCOPE_REGISTER_TEST(Track_Keys_Test)

#include "Track_Keys_Test.moc"
