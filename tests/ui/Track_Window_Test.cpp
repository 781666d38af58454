// The track view's window: following the main window, and the pictures it saves.

#include "Delta_Plot_View.h"
#include "Qt_Palette.h"
#include "Track_Fixture.h"
#include "Window_Main.h"

#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QXmlStreamReader>

using namespace trailscope;
using namespace trailscope::test;

class Track_Window_Test : public TTrack_Fixture {
    Q_OBJECT

    // Presses "Save picture…" with answer given to its dialog; the file that should land.
    QString Save_Picture(const QString& answer, const QString& written) {
        fake->Answers.push_back(Path_To_QString(*dir / answer.toStdString()));
        QTest::mouseClick(window->Save_Button, Qt::LeftButton);
        return Path_To_QString(*dir / written.toStdString());
    }

  private slots:
    void follows_the_ghost_of_the_main_window() {
        TSEQ_Reader main(*fake);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        const QSize before = main.size();
        const QString lap7 = Path_To_QString(test::Data_Dir() / "LAP7.SEQ");
        QVERIFY(!main.Track_View_Btn->isVisibleTo(&main)); // no ghost, nothing to draw
        fake->Answers.push_back(lap7);
        QTest::mouseClick(main.SEQ_Source_File_Open, Qt::LeftButton);
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QTest::keyClick(&main, Qt::Key_T, Qt::ControlModifier);
        QVERIFY(main.Track_Window && main.Track_Window->isVisible());
        QTRY_COMPARE(main.Track_Window->View->Picture.Track().Points.size(), 4u);
        QCOMPARE(main.size(), before);
        QVERIFY(main.Track_Window->windowTitle().endsWith(QStringLiteral("LAP7.SEQ")));
        // another ghost redraws it; a failed open clears it
        fake->Answers.push_back(Path_To_QString(demo));
        QTest::mouseClick(main.SEQ_Source_File_Open, Qt::LeftButton);
        QTRY_VERIFY(main.Track_Window->View->Picture.Track().Points.size() > 1000);
        fake->Answers.push_back(Path_To_QString(*dir / "absent.SEQ"));
        QTest::mouseClick(main.SEQ_Source_File_Open, Qt::LeftButton);
        QCOMPARE(fake->Errors.size(), 1);
        QVERIFY(main.Track_Window->View->Picture.Track().Points.empty());
        // closed, it catches up when opened again
        main.Track_Window->close();
        fake->Answers.push_back(lap7);
        QTest::mouseClick(main.SEQ_Source_File_Open, Qt::LeftButton);
        QTest::mouseClick(main.Track_View_Btn, Qt::LeftButton);
        QTRY_COMPARE(main.Track_Window->View->Picture.Track().Points.size(), 4u);
        QCOMPARE(main.size(), before);
    }

    // Each in the format its name, or else the filter chosen, asks for.
    void saved_picture_takes_the_format_its_name_or_filter_asks_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("format");
        const auto row = [](const char* name, const char* answer, const char* filter, const char* written,
                            const char* format) {
            QTest::newRow(name) << QString::fromLatin1(answer) << QString::fromLatin1(filter)
                                << QString::fromLatin1(written) << QByteArray(format);
        };
        row("jpg", "demo.jpg", "", "demo.jpg", "jpeg");
        row("jpeg in capitals", "demo.JPEG", "", "demo.JPEG", "jpeg");
        row("no suffix, the jpeg filter", "demo", "JPEG image (*.jpg *.jpeg)", "demo.jpg", "jpeg");
        row("png", "demo.png", "", "demo.png", "png");
        row("no suffix, the png filter", "demo", "PNG image (*.png)", "demo.png", "png");
        row("svg", "demo.SVG", "", "demo.SVG", "svg");
        row("no suffix, the svg filter", "demo", "SVG drawing (*.svg)", "demo.svg", "svg");
    }
    void saved_picture_takes_the_format_its_name_or_filter_asks() {
        QFETCH(QString, answer);
        QFETCH(QString, filter);
        QFETCH(QString, written);
        QFETCH(QByteArray, format);
        Show(demo);
        if (!filter.isEmpty())
            window->Save_Dialog->selectNameFilter(filter);
        const QString file = Save_Picture(answer, written);
        QVERIFY(fake->Errors.isEmpty());
        QVERIFY(QFile::exists(file));
        if (format == "svg")
            QVERIFY(test::Read_Whole(file.toStdString()).find("<svg") != std::string::npos);
        else
            QCOMPARE(QImageReader::imageFormat(file), format);
    }

    // A raster picture holds under its heading the map and, with a delta, its plot under it.
    void saved_raster_picture_is_the_map_over_the_delta_plot_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("other");
        QTest::addColumn<bool>("with_delta");
        const QString rival = Path_To_QString(fs::path(TRAILSCOPE_SAMPLES) / "Demo_Rival.SEQ");
        const QString unlike = Path_To_QString(test::Data_Dir() / "RIVAL.SEQ"); // another circuit
        QTest::newRow("png with a delta") << "demo.png" << rival << true;
        QTest::newRow("jpeg with a delta") << "demo.jpg" << rival << true;
        QTest::newRow("png, a ghost compared without a delta") << "demo.png" << unlike << false;
        QTest::newRow("jpeg, a ghost compared without a delta") << "demo.jpg" << unlike << false;
    }
    void saved_raster_picture_is_the_map_over_the_delta_plot() {
        QFETCH(QString, name);
        QFETCH(QString, other);
        QFETCH(bool, with_delta);
        Show(demo);
        Open_Other(other.toStdString());
        QCOMPARE(window->Delta() != nullptr, with_delta);
        const QString file = Save_Picture(name, name);
        QVERIFY(fake->Errors.isEmpty());
        const QImage saved(file);
        QCOMPARE(saved.width(), window->View->width());
        const int heading =
            saved.height() - window->View->height() - (with_delta ? window->Delta_Panel->Plot->height() : 0);
        QVERIFY2(heading >= 20 && heading <= 80, qPrintable(QString::number(heading)));
    }

    // Lossless, the map's part of a PNG is the screen's picture pixel for pixel.
    void saved_png_shows_the_map_as_the_screen_does() {
        Show(demo);
        Open_Other(test::Data_Dir() / "RIVAL.SEQ");
        const QString file = Save_Picture(QStringLiteral("demo.png"), QStringLiteral("demo.png"));
        QVERIFY(fake->Errors.isEmpty());
        const QImage saved(file);
        // Under the heading, above the delta's plot when there is one.
        const int plot =
            window->Delta() && window->Delta_Panel->isVisible() ? window->Delta_Panel->Plot->height() : 0;
        const int top = saved.height() - window->View->height() - plot;
        QVERIFY(top > 0);
        QCOMPARE(
            saved.copy(QRect(QPoint(0, top), window->View->size())).convertToFormat(QImage::Format_RGB32),
            window->View->grab().toImage().convertToFormat(QImage::Format_RGB32));
    }

    // An SVG draws every sector's colour and names the compared ghost in its legend, as text.
    void saved_svg_draws_the_sector_colours_and_names_the_compared_ghost() {
        Show(demo);
        Open_Other(test::Data_Dir() / "RIVAL.SEQ");
        const QString file = Save_Picture(QStringLiteral("demo.svg"), QStringLiteral("demo.svg"));
        QVERIFY(fake->Errors.isEmpty());
        const std::string svg = test::Read_Whole(file.toStdString());
        QVERIFY(svg.find("<svg") != std::string::npos);
        for (int sector = 0; sector <= 3; ++sector)
            QVERIFY2(svg.find(QString_To_Utf8(Sector_Colour(sector).name())) != std::string::npos,
                     qPrintable(Sector_Colour(sector).name()));
        QVERIFY(svg.find("RIVAL.SEQ") != std::string::npos);
    }

    // Names hold what XML cannot (markup, control characters, U+FFFE): the SVG stays XML that any
    // reader takes, its title naming both ghosts with those characters left out or escaped.
    void saved_svg_is_xml_whatever_the_ghosts_names_hold() {
        const fs::path reference = dir->Path() / "A&B<C\x01\xEF\xBF\xBE.SEQ";
        fs::copy_file(demo, reference);
        fs::copy_file(test::Data_Dir() / "RIVAL.SEQ", dir->Path() / "R>\"'\x1B.SEQ");
        Show(reference);
        Open_Other(dir->Path() / "R>\"'\x1B.SEQ");
        const QString file = Save_Picture(QStringLiteral("named.svg"), QStringLiteral("named.svg"));
        QVERIFY(fake->Errors.isEmpty());
        QFile svg(file);
        QVERIFY(svg.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&svg);
        QString title;
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QStringLiteral("title"))
                title = xml.readElementText();
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QVERIFY2(title.contains(QStringLiteral("A&B<C \uFFFD.SEQ")), qPrintable(title));
        QVERIFY2(title.contains(QStringLiteral("R>\"' .SEQ")), qPrintable(title));
    }

    // What reading a faulty ghost stepped over is told under the map while the pointer is off
    // the line, as the command line tells it.
    void tells_what_reading_the_ghost_stepped_over() {
        Show_Plan(ghostgen::Demo_Glitched(), "glitched.SEQ");
        QCOMPARE(
            window->Info_Line->text(),
            QStringLiteral("record 700 lies far from the records around it (a glitch): put between them; "
                           "the last record, after the finish, is left out: it is stamped out of time "
                           "with the one before it"));
        Show(demo);
        QCOMPARE(window->Info_Line->text(), QString());
    }

    // A name whose format cannot be written is refused, naming the file, and nothing is written.
    void refuses_a_picture_format_it_cannot_write() {
        Show(demo);
        fake->Answers.push_back(Path_To_QString(*dir / "demo.xyz"));
        QTest::mouseClick(window->Save_Button, Qt::LeftButton);
        QCOMPARE(fake->Errors.size(), 1);
        QCOMPARE(fake->Errors[0].Text, QStringLiteral("The picture was not saved."));
        QVERIFY2(fake->Errors[0].Informative.contains(Path_To_QString(*dir / "demo.xyz")) &&
                     fake->Errors[0].Informative.contains(QStringLiteral(".png")),
                 qPrintable(fake->Errors[0].Informative));
        QCOMPARE(std::distance(fs::directory_iterator(dir->Path()), fs::directory_iterator()), 0);
    }

    // "Compare with..." and "Save picture..." start beside the ghost shown, also in a folder whose
    // name is not UTF-8, and what is chosen there is in that very folder.
    void dialogs_start_beside_a_ghost_in_a_folder_not_utf8() {
        const fs::path folder = dir->Path() / "lat\xE9";
        fs::create_directory(folder);
        fs::copy_file(demo, folder / "\xE9t\xE9.SEQ");
        fs::copy_file(test::Data_Dir() / "RIVAL.SEQ", folder / "RIVAL.SEQ");
        Show(folder / "\xE9t\xE9.SEQ");
        // Were the folder not set, the dialogs would stay in the test's own, not where Qt was last.
        window->Compare_Dialog->setDirectory(Path_To_QString(dir->Path()));
        window->Save_Dialog->setDirectory(Path_To_QString(dir->Path()));
        const std::vector<std::string> beside(2, fs::canonical(folder).string());
        fake->Answers.push_back(QStringLiteral("RIVAL.SEQ"));
        QTest::mouseClick(window->Compare_Button, Qt::LeftButton);
        fake->Answers.push_back(QString()); // the name offered: the ghost's, "_Track"
        QTest::mouseClick(window->Save_Button, Qt::LeftButton);
        QCOMPARE(fake->Dialog_Real_Folders, beside);
        QVERIFY(fake->Errors.isEmpty());
        QVERIFY(window->View->Picture.Has_Other());
        QVERIFY(fs::exists(folder / "\xE9t\xE9_Track.png"));
    }

    void failed_save_is_reported_and_writes_nothing() {
        Show(demo);
        fake->Answers.push_back(Path_To_QString(*dir / "missing" / "demo.png"));
        QTest::mouseClick(window->Save_Button, Qt::LeftButton);
        QCOMPARE(fake->Errors.size(), 1);
        QVERIFY(fake->Errors[0].Informative.contains(QStringLiteral("missing/demo.png")));
        QVERIFY(!fs::exists(*dir / "missing"));
    }
};

TRAILSCOPE_REGISTER_TEST(Track_Window_Test)

#include "Track_Window_Test.moc"
