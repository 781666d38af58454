// The library view from the main window: a folder scanned shows its tracks and the ranking, which
// sorts and filters; a scan cancelled leaves the library as it was; a lap written into a watched
// folder shows; rows open in the main window and the track view; a damaged library is named.

#include "Library.h"
#include "Library_Window.h"
#include "Ranking_Model.h"
#include "Track_Window.h"
#include "Window_Fixture.h"

#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>

#include <map>

namespace trailscope::test {

// Turns narrow literals into a QStringList, read as UTF-8, so that an expected list can be written
// as Names({"Ann", "Bob"}) and compared whole, order included.
inline QStringList Names(std::initializer_list<const char*> names) {
    QStringList list;
    for (const char* name : names)
        list << QString::fromUtf8(name);
    return list;
}

// The private slots are the tests, and a slot whose name ends in _data fills the table of the slot
// named without it. lib stays null until Open_Library, or the keys test by itself, takes it from
// the main window. Scan, Cell, Pilots, Row_Of and Click_Row go through lib, so the library must be
// open before they are called.
class Library_View_Test : public TWindow_Fixture {
    Q_OBJECT

    TLibrary_Window* lib = nullptr;

    // Gives the path alone and creates nothing. The test of a damaged library makes the folder
    // itself, since it must put a file there before the window looks.
    std::string Library_File() const { return (dir->Path() / "library" / "library.sqlite").string(); }
    // create_directories accepts a folder that is already there, so a test may call this twice
    // with one name, first to make the folder and later to name it again.
    QString Folder(const std::string& name) const {
        fs::create_directories(*dir / name);
        return Path_To_QString(*dir / name);
    }
    // The demo's field of four on one circuit, pilots Ann, Bob, Carl and Dana.
    static std::vector<std::pair<std::string, ghostgen::TGhost_Plan>> Field() {
        // The file name and the pilot differ in each pair, so that a test can tell a match in the
        // one from a match in the other. Counts such as 4 rows in the tests below rest on the
        // length of this list.
        return {{"ann.SEQ", ghostgen::Demo_Ghost()},
                {"bob.SEQ", ghostgen::Demo_Rival()},
                {"carl.SEQ", ghostgen::Demo_Third()},
                {"dana.SEQ", ghostgen::Demo_Fourth()}};
    }
    // The folder must exist already, which Folder() sees to. Names are joined as plain strings,
    // hence the slash added here.
    void Write_Field(const QString& folder) {
        for (const auto& [name, plan] : Field())
            ghostgen::Write_File((folder + QLatin1Char('/')).toStdString() + name,
                                 ghostgen::Build_Ghost(plan));
    }
    // The library's path is set before the key is pressed, so that the window opens the file in
    // the test's own folder. The key goes to the main window, as a user's would, and lib is then
    // the window it made.
    void Open_Library() {
        w->Library_File = Library_File();
        QTest::keyClick(w.get(), Qt::Key_L, Qt::ControlModifier);
        lib = w->Library_Window;
        QVERIFY(lib != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(lib));
    }
    // Adds the folder and runs the event loop until the scan and the loading after it are both
    // over, for at most 20 seconds. Waiting for the scan alone could leave the table half way,
    // with rows of the state before.
    void Scan(const QString& folder) {
        lib->Add_Folder(TFile_Name::From_Shown(folder));
        QTRY_VERIFY_WITH_TIMEOUT(!lib->Scanning() && !lib->Loading(), 20000);
    }
    // The text as the table displays it, unlike lib->Ranking->Row(), which gives the data behind
    // it. The two differ for one's own ghosts, whose pilot cell ends in a star.
    QString Cell(int row, int column) const { return lib->Ranking->index(row, column).data().toString(); }
    QStringList Column(int column) const {
        QStringList texts;
        for (int row = 0; row < lib->Ranking->rowCount(); ++row)
            texts << Cell(row, column);
        return texts;
    }
    // The pilots from top to bottom as the table now stands, sorted and filtered. They come from
    // the row's data, so the star in the cell of one's own ghosts is not in the names.
    QStringList Pilots() const {
        QStringList pilots;
        for (int row = 0; row < lib->Ranking->rowCount(); ++row)
            pilots << lib->Ranking->Row(row).Pilot;
        return pilots;
    }
    // The first row of that pilot, or -1 if none is shown. The match is on the whole name. A sort
    // or a filter moves the rows, so the number is asked for again at each use.
    int Row_Of(const QString& pilot) const { return static_cast<int>(Pilots().indexOf(pilot)); }
    // Clicks the middle of the pilot's cell. visualRect counts in the coordinates of the viewport,
    // which is also the widget that takes an item view's mouse events. With the Control key the
    // row is added to those chosen, without it the row replaces them.
    void Click_Row(int row, Qt::KeyboardModifiers keys = Qt::NoModifier) {
        const QRect cell =
            lib->Ranking_Table->visualRect(lib->Ranking->index(row, TRanking_Model::Pilot_Column));
        QTest::mouseClick(lib->Ranking_Table->viewport(), Qt::LeftButton, keys, cell.center());
    }
    // The names in the first column of the track view's list. The reference ghost is not among
    // them: the main window holds it in Ghost_File. The track window must be there already.
    QStringList Compared_Names() const {
        QStringList names;
        for (int row = 0; row < w->Track_Window->Ghost_List->rowCount(); ++row)
            names << w->Track_Window->Ghost_List->item(row, 0)->text();
        return names;
    }

  private slots:
    // The field ranked by race time, its best sector marked on the ghost that drove it, and a
    // broken file in the report rather than a failure.
    void a_scanned_folder_shows_its_track_and_ranking() {
        const QString ghosts = Folder("ghosts");
        Write_Field(ghosts);
        // 200 bytes of the value 1 under a ghost's extension: the scan takes the file up by its
        // name, then finds it too short and gives it a line in the report.
        ghostgen::Write_File((ghosts + QStringLiteral("/cut.SEQ")).toStdString(),
                             std::vector<std::uint8_t>(200, 1));
        Open_Library();
        QCOMPARE(lib->Track_Heading->text(), QStringLiteral("No library yet: add a folder of ghosts."));
        Scan(ghosts);

        // The broken file raises no box, and the 4 rows checked below show that it is not ranked
        // either.
        QVERIFY(fake->Errors.isEmpty());
        QCOMPARE(lib->Folder_List->count(), 1);
        QCOMPARE(lib->Folder_List->item(0)->text(), ghosts);
        QCOMPARE(lib->Track_List->count(), 1);
        QCOMPARE(lib->Ranking->rowCount(), 4);
        QVERIFY(lib->Report_Text->isVisibleTo(lib));
        QVERIFY(lib->Report_Text->toPlainText().contains(QStringLiteral("cut.SEQ: too short to be a ghost")));

        // The library file is opened a second time beside the window, so that the rows are
        // compared with what the file answers and not with the window's own copy.
        const TLibrary library(Library_File(), false);
        const TRanking ranking = library.Ranking(library.Tracks()[0].Id, {});
        for (int row = 0; row < 4; ++row)
            QCOMPARE(lib->Ranking->Row(row).File.Bytes, ranking.Ghosts[static_cast<std::size_t>(row)].Path);
        // Each sector's best: marked on the rows of that time alone.
        for (const TRanking::TBest_Sector& best : ranking.Best_Sectors) {
            // Sectors count from 1 and columns from S1_Column: sector 1 gives S1_Column + 0,
            // sector 3 gives S1_Column + 2.
            const int column = TRanking_Model::S1_Column + best.Sector - 1;
            QVERIFY(!lib->Ranking_Table->isColumnHidden(column));
            for (int row = 0; row < 4; ++row) {
                // A cell counts as marked when the model gives it any background. The colour
                // itself is not checked.
                const bool marked = lib->Ranking->index(row, column).data(Qt::BackgroundRole).isValid();
                // Equality works both ways: the row of the best ghost must be marked, and the
                // other three must not be.
                QCOMPARE(marked, lib->Ranking->Row(row).File.Bytes == best.Ghost);
            }
        }
        QVERIFY(lib->Ranking_Table->isColumnHidden(TRanking_Model::S4_Column)); // three sectors a lap
    }

    // A name typed over a track's is the library's; one the library refuses is said and undone.
    void a_track_is_named_in_its_list() {
        const QString ghosts = Folder("ghosts");
        Write_Field(ghosts);
        Open_Library();
        Scan(ghosts);
        const QString first = lib->Track_List->item(0)->text();
        // Errors is the number of boxes since the test began, not those of one case, because the
        // fake is not reset between the cases.
        struct TCase {
            const char* Typed;
            const char* Kept;
            int Errors;
        };
        // Traced: "Harbour loop" is taken with 0 boxes; "42" is refused with the first box and the
        // name stays; blanks are refused with the second; "Quay <&>" is taken, so the count
        // remains at 2.
        for (const TCase& c : {TCase{"Harbour loop", "Harbour loop", 0}, TCase{"42", "Harbour loop", 1},
                               TCase{"  ", "Harbour loop", 2}, TCase{"Quay <&>", "Quay <&>", 2}}) {
            // Setting an item's text makes the list emit itemChanged, as the end of an edit by
            // hand does. item(0) is asked for again at each use, so that no pointer is held while
            // the list is loaded anew.
            lib->Track_List->item(0)->setText(QString::fromUtf8(c.Typed));
            QTRY_VERIFY(!lib->Loading());
            QCOMPARE(fake->Errors.size(), c.Errors);
            QTRY_COMPARE(lib->Track_List->item(0)->text(), QString::fromUtf8(c.Kept));
            // Opened anew for each case: the name must have reached the file, and a refused one
            // must not have.
            QCOMPARE(TLibrary(Library_File(), false).Tracks()[0].Name, std::string(c.Kept));
        }
        QVERIFY(first != lib->Track_List->item(0)->text());
        // The name stands in the heading with its <&> unescaped, followed by the counts.
        QTRY_VERIFY(lib->Track_Heading->text().startsWith(QStringLiteral("Quay <&>: 4 ghosts, 3 laps")));
    }

    // One click on a header sorts upwards, a second one downwards. The columns are cast to int
    // because QTest wants a value of exactly the type given to addColumn.
    void a_header_click_sorts_by_its_column_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QStringList>("pilots");
        QTest::newRow("pilot") << int(TRanking_Model::Pilot_Column) << 1
                               << Names({"Ann", "Bob", "Carl", "Dana"});
        QTest::newRow("pilot, downwards")
            << int(TRanking_Model::Pilot_Column) << 2 << Names({"Dana", "Carl", "Bob", "Ann"});
    }
    void a_header_click_sorts_by_its_column() {
        QFETCH(int, column);
        QFETCH(int, clicks);
        QFETCH(QStringList, pilots);
        Write_Field(Folder("ghosts"));
        Open_Library();
        Scan(Folder("ghosts"));
        // The position of the section in the viewport plus half its width is the middle of the
        // header cell, even if the table is scrolled sideways. A click near an edge could start a
        // resize of the column instead of a sort.
        QHeaderView* header = lib->Ranking_Table->horizontalHeader();
        for (int k = 0; k < clicks; ++k)
            QTest::mouseClick(
                header->viewport(), Qt::LeftButton, {},
                QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                       header->height() / 2));
        QCOMPARE(Pilots(), pilots);
    }

    // Times sort fastest first and back; the ghost chosen stays chosen across a sort.
    void a_time_column_sorts_fastest_first_and_keeps_the_choice() {
        Write_Field(Folder("ghosts"));
        Open_Library();
        Scan(Folder("ghosts"));
        // Both columns go through the same steps. S2 is read from Sectors[1], as the sectors'
        // array counts from 0.
        for (const int column : {int(TRanking_Model::Lap_Column), int(TRanking_Model::S2_Column)}) {
            // Chosen again for the second column, in whatever row the sorts of the first one left
            // Carl.
            Click_Row(Row_Of(QStringLiteral("Carl")));
            for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
                lib->Ranking_Table->sortByColumn(column, order);
                // The times are compared as the numbers in the rows, not as the texts in the
                // cells.
                std::vector<std::uint32_t> times;
                for (int row = 0; row < 4; ++row) {
                    const TRanking_Row& r = lib->Ranking->Row(row);
                    times.push_back(column == TRanking_Model::Lap_Column ? r.Best_Lap : r.Sectors[1]);
                }
                // Read backwards, a list that falls must rise: 9, 5, 5 becomes 5, 5, 9, which is
                // sorted. Equal times pass in both directions.
                QVERIFY(order == Qt::AscendingOrder ? std::is_sorted(times.begin(), times.end())
                                                    : std::is_sorted(times.rbegin(), times.rend()));
                // One row is chosen and it is still Carl's. The selection has to follow the ghost,
                // since its row number can change with the sort.
                const QModelIndexList chosen = lib->Ranking_Table->selectionModel()->selectedRows();
                QCOMPARE(chosen.size(), 1);
                QCOMPARE(lib->Ranking->Row(chosen[0].row()).Pilot, QStringLiteral("Carl"));
            }
        }
    }

    void the_filter_keeps_rows_holding_every_word() {
        const QString ghosts = Folder("ghosts");
        Write_Field(ghosts);
        Open_Library();
        Scan(ghosts);
        // The pilots wanted are in alphabetical order, as the rows shown are sorted by name before
        // they are compared. "an .seq" finds Ann and Dana: the extension is in all four file
        // names, but "an" is in the data of these two alone.
        const std::map<QString, QStringList> cases = {
            {QStringLiteral("bob"), Names({"Bob"})},
            {QStringLiteral("ARL"), Names({"Carl"})},            // any letter case, anywhere in the pilot
            {QStringLiteral("corsa bob"), Names({"Bob"})},       // every word, the car's too
            {QStringLiteral("an .seq"), Names({"Ann", "Dana"})}, // and the file's name
            {QStringLiteral("nobody"), {}},
            {QString(), Names({"Ann", "Bob", "Carl", "Dana"})},
        };
        for (const auto& [text, pilots] : cases) {
            // Each case starts from an empty filter and is typed key by key, so the filter also
            // runs on each part of the text on the way.
            lib->Filter_Edit->clear();
            QTest::keyClicks(lib->Filter_Edit, text);
            QStringList shown = Pilots();
            shown.sort();
            QCOMPARE(shown, pilots);
        }
    }

    // The second folder's scan stopped: neither its ghosts nor the folder are in the library.
    void a_cancelled_scan_leaves_the_library_as_it_was() {
        const QString first = Folder("first"), second = Folder("second");
        Write_Field(first);
        // Six copies of the four ghosts make 24 files, from 0_ann.SEQ to 5_dana.SEQ, so that the
        // scan still has work to do when the button is clicked.
        for (int copy = 0; copy < 6; ++copy)
            for (const auto& [name, plan] : Field())
                ghostgen::Write_File(QStringLiteral("%1/%2_%3")
                                         .arg(second)
                                         .arg(copy)
                                         .arg(QString::fromStdString(name))
                                         .toStdString(),
                                     ghostgen::Build_Ghost(plan));
        Open_Library();
        Scan(first);
        // Not through Scan(), which would wait for the end. Nothing here waits between the start
        // and the click, and Scanning() must be true as soon as Add_Folder returns.
        lib->Add_Folder(TFile_Name::From_Shown(second));
        QVERIFY(lib->Scanning());
        QVERIFY(lib->Cancel_Button->isVisible());
        QTest::mouseClick(lib->Cancel_Button, Qt::LeftButton);
        // The window counts the scan as over right after the click, without waiting for its
        // thread.
        QVERIFY(!lib->Scanning());
        QCOMPARE(lib->Info_Line->text(), QStringLiteral("The scan was cancelled: the library is as it was."));
        // The scan's thread is done with the file once the window is gone.
        delete w->Library_Window;
        // The window was deleted by hand, so both pointers to it are cleared and nothing can reach
        // it through them.
        w->Library_Window = lib = nullptr;
        const TLibrary library(Library_File(), false);
        QCOMPARE(library.Folders(), std::vector<std::string>{first.toStdString()});
        QCOMPARE(library.Tracks().size(), std::size_t(1));
        // 4 ghosts and not 28: what the scan had read before the click was not kept.
        QCOMPARE(library.Tracks()[0].Ghosts, std::size_t(4));
    }

    void a_lap_written_into_a_watched_folder_shows() {
        const QString ghosts = Folder("ghosts");
        Write_Field(ghosts);
        Open_Library();
        Scan(ghosts);
        Click_Row(Row_Of(QStringLiteral("Carl"))); // chosen, and still once the lap is in
        fs::create_directories(*dir / "ghosts" / "today");
        QTest::qWait(100); // the new subfolder watched
        // The rival's lap under another pilot's name: it belongs to the same track, so the ranking
        // shown must grow from 4 rows to 5.
        ghostgen::TGhost_Plan lap = ghostgen::Demo_Rival();
        lap.Pilot = "Eve";
        ghostgen::Write_File((ghosts + QStringLiteral("/today/eve.SEQ")).toStdString(),
                             ghostgen::Build_Ghost(lap));
        // Nothing in the test asks for a scan here. The row has to come from the watching alone,
        // within 10 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(lib->Ranking->rowCount(), 5, 10000);
        QVERIFY(Pilots().contains(QStringLiteral("Eve")));
        QTRY_VERIFY(!lib->Loading());
        const QModelIndexList chosen = lib->Ranking_Table->selectionModel()->selectedRows();
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(lib->Ranking->Row(chosen[0].row()).Pilot, QStringLiteral("Carl"));
    }

    void a_double_click_opens_the_ghost_in_the_main_window() {
        const QString ghosts = Folder("ghosts");
        Write_Field(ghosts);
        Open_Library();
        Scan(ghosts);
        const int row = Row_Of(QStringLiteral("Carl"));
        // The cell clicked is that of the race time, so that a double-click is seen to open the
        // ghost from a column other than the pilot's.
        const QRect cell =
            lib->Ranking_Table->visualRect(lib->Ranking->index(row, TRanking_Model::Race_Column));
        // As a mouse does it: a press and release, then the second press as a double-click.
        QTest::mouseClick(lib->Ranking_Table->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(lib->Ranking_Table->viewport(), Qt::LeftButton, {}, cell.center());
        // The whole path in the field shows which file was opened, and the pilot's name shows that
        // it was read.
        QCOMPARE(w->SEQ_Source_File_Edit->text(), ghosts + QStringLiteral("/carl.SEQ"));
        QCOMPARE(w->Pilot_Name_Edit->text(), QStringLiteral("Carl"));
    }

    // The first chosen is the reference, whatever its place in the table.
    void rows_chosen_open_the_track_view_with_them() {
        const QString ghosts = Folder("ghosts");
        Write_Field(ghosts);
        Open_Library();
        Scan(ghosts);
        // Dana is clicked first and without a key, then the others are added with Control. The
        // order of the clicks is what makes hers the reference.
        Click_Row(Row_Of(QStringLiteral("Dana")));
        Click_Row(Row_Of(QStringLiteral("Ann")), Qt::ControlModifier);
        Click_Row(Row_Of(QStringLiteral("Bob")), Qt::ControlModifier);
        QVERIFY(lib->Compare_Button->isEnabled());
        QTest::mouseClick(lib->Compare_Button, Qt::LeftButton);
        QVERIFY(w->Track_Window && w->Track_Window->isVisible());
        QCOMPARE(w->Ghost_File.Shown, ghosts + QStringLiteral("/dana.SEQ"));
        QCOMPARE(Compared_Names(), (Names({"ann.SEQ", "bob.SEQ"})));
    }

    // Eve drove two laps; her faster one against the two fastest others, whoever they are.
    void me_against_the_top_opens_my_best_against_the_fastest() {
        const QString ghosts = Folder("ghosts");
        Write_Field(ghosts);
        // Both are copies of the same plan with 5 seconds between them. The slower one has the
        // lower number in its file name, so taking the first name would choose the wrong ghost.
        ghostgen::TGhost_Plan slow = ghostgen::Demo_Fourth(), slower = ghostgen::Demo_Fourth();
        slow.Pilot = slower.Pilot = "Eve";
        slower.Total_Race += ghostgen::Seconds(5);
        ghostgen::Write_File((ghosts + QStringLiteral("/eve_1.SEQ")).toStdString(),
                             ghostgen::Build_Ghost(slower));
        ghostgen::Write_File((ghosts + QStringLiteral("/eve_2.SEQ")).toStdString(),
                             ghostgen::Build_Ghost(slow));
        Open_Library();
        Scan(ghosts);

        QTest::mouseClick(lib->Top_Button, Qt::LeftButton); // no pilot name yet
        QCOMPARE(fake->Errors.size(), 1);
        QCOMPARE(fake->Errors[0].Text, QStringLiteral("Who are you in the ghosts?"));

        lib->Me_Edit->setText(QStringLiteral("Eve"));
        // setText does not make a line edit emit editingFinished, so the signal is sent by hand,
        // as leaving the field would do.
        QMetaObject::invokeMethod(lib->Me_Edit, "editingFinished");
        QTRY_VERIFY(!lib->Loading());
        // Row_Of finds the upper one of Eve's two rows. Her mark is in the row's data, and the
        // star appears in the cell's text alone.
        QVERIFY(lib->Ranking->Row(Row_Of(QStringLiteral("Eve"))).Mine);
        QVERIFY(Cell(Row_Of(QStringLiteral("Eve")), TRanking_Model::Pilot_Column)
                    .endsWith(QStringLiteral("\u2605")));
        lib->Top_Count->setValue(2);
        QTest::mouseClick(lib->Top_Button, Qt::LeftButton);
        // Still the one box from the click without a name: this time the button did its work.
        QCOMPARE(fake->Errors.size(), 1);

        const TLibrary library(Library_File(), false);
        // The library is asked for the two fastest others itself, so the expected names follow
        // from its data and are not written down here. Their order is compared too.
        const auto mine = library.Ghost((ghosts + QStringLiteral("/eve_2.SEQ")).toStdString());
        QVERIFY(mine);
        QStringList fastest;
        for (const std::string& other : library.Fastest_Others(*mine, 2))
            fastest << TFile_Name::From_Bytes(other).Leaf().Shown;
        QCOMPARE(w->Ghost_File.Shown, ghosts + QStringLiteral("/eve_2.SEQ"));
        QCOMPARE(Compared_Names(), fastest);
        QVERIFY(!fastest.contains(QStringLiteral("eve_2.SEQ")));
    }

    void a_damaged_library_is_named_in_a_box() {
        fs::create_directories(*dir / "library");
        // 4096 bytes of the letter x are no SQLite database. The folder is made first because the
        // window has not been opened yet.
        ghostgen::Write_File(Library_File(), std::vector<std::uint8_t>(4096, 'x'));
        Open_Library();
        // Opening the window is enough for the box, before any scan.
        QCOMPARE(fake->Errors.size(), 1);
        QVERIFY(fake->Errors[0].Text.contains(QString::fromStdString(Library_File())));
        QVERIFY(fake->Errors[0].Text.contains(QStringLiteral("damaged")));
        // Scanning builds it anew, the damaged one kept aside and named.
        const QString ghosts = Folder("ghosts");
        Write_Field(ghosts);
        Scan(ghosts);
        QCOMPARE(fake->Errors.size(), 2);
        QVERIFY(fake->Errors[1].Informative.contains(QString::fromStdString(Library_File() + ".damaged")));
        QCOMPARE(lib->Ranking->rowCount(), 4);
    }

    // Keys, also on an X server: Ctrl+L from the path field, Ctrl+F to the filter, Return opens.
    void keys_reach_the_library_and_its_rows() {
        const QString ghosts = Folder("ghosts");
        Write_Field(ghosts);
        // The path is set here and not by Open_Library, because the key must go to the path field
        // and not to the window itself: the shortcut has to work while a line edit has the focus.
        w->Library_File = Library_File();
        Activate();
        w->SEQ_Source_File_Edit->setFocus();
        QTest::keyClick(w->SEQ_Source_File_Edit, Qt::Key_L, Qt::ControlModifier);
        lib = w->Library_Window;
        QVERIFY(lib != nullptr);
        // hasFocus() is true only in the active window, so the checks below need this one to be
        // active first.
        QVERIFY(QTest::qWaitForWindowActive(lib));
        Scan(ghosts);
        QTest::keyClick(lib, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(lib->Filter_Edit->hasFocus());
        QTest::keyClicks(lib->Filter_Edit, QStringLiteral("bob"));
        QCOMPARE(Pilots(), Names({"Bob"}));
        // One Tab must lead from the filter straight to the table. With Bob's row alone left
        // there, Down can land only on his, and Return opens it.
        QTest::keyClick(lib->Filter_Edit, Qt::Key_Tab);
        QVERIFY(lib->Ranking_Table->hasFocus());
        QTest::keyClick(lib->Ranking_Table, Qt::Key_Down);
        QTest::keyClick(lib->Ranking_Table, Qt::Key_Return);
        QCOMPARE(w->Pilot_Name_Edit->text(), QStringLiteral("Bob"));
    }
};

TRAILSCOPE_REGISTER_TEST(Library_View_Test)

} // namespace trailscope::test

#include "Library_View_Test.moc"
