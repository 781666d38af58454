// Opening a ghost in the main window: every way in, its errors, the folders and the recent list.

#include "Window_Arguments.h"
#include "Window_Fixture.h"

#include <QFileDialog>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include <fstream>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace trailscope;
using namespace trailscope::test;

// Gives the main window a ghost by each route a user has (dialog, command line, drop, recent list)
// and checks the fields it shows, the path and folder it remembers, and the beeps, errors and
// dialog folders that the fixture's fake records. Qt Test runs a slot once for each row that its
// namesake ending in _data adds, and the slot reads the row with QFETCH. Many slots first open a
// good ghost and then call Reset on the fake, so that later counts belong to the action under test
// alone. Ways that open a ghost only once the event loop runs are waited for with QTRY_VERIFY, the
// others checked at once.
class Window_Open_Test : public TWindow_Fixture {
    Q_OBJECT

  private slots:
    void successful_open_while_expanded_collapses() {
        Open(lap7);
        // Expands the window, so that the second open has something to collapse.
        QTest::mouseClick(w->Show_Export_BitBtn, Qt::LeftButton);
        Open(lap7);
        // One beep for each successful open, with no error beside it.
        QCOMPARE(fake->Beeps, 2);
        QVERIFY(fake->Errors.isEmpty());
        QVERIFY(Shown(w->Pilote_Car_GroupBox) && Shown(w->Time_GroupBox) && Shown(w->Show_Export_BitBtn));
        QVERIFY(!Shown(w->Exportation_GroupBox));
        QCOMPARE(Client_Height(), TSEQ_Reader::Collapsed_Height);
        QCOMPARE(w->Pilot_Name_Edit->text(), QStringLiteral("Ann"));
        QCOMPARE(w->Used_Car_Edit->text(), QStringLiteral("Velox"));
        QCOMPARE(w->Time_Before_Race_Edit->text(), QStringLiteral("00' 01\" 50"));
        QCOMPARE(w->T1S4_Edit->text(), QString());
        // The file's name without its extension, an underscore, then the pilot's name: LAP7.SEQ
        // with Ann gives LAP7_Ann.
        QCOMPARE(w->Base_Layer_Name_MEdit->text(), QStringLiteral("LAP7_Ann"));
        QCOMPARE(w->SEQ_Source_File_Edit->text(), lap7);
        // One click expands again, so the collapse also put the button back to its first state.
        // Had only the height changed, this click would count as the second one.
        QTest::mouseClick(w->Show_Export_BitBtn, Qt::LeftButton);
        QCOMPARE(Client_Height(), TSEQ_Reader::Expanded_Height);
    }

    // The largest ghost there is opens within a gigabyte more of address space than the window
    // already has: the records stay in the file until something reads them.
    void a_ghost_of_4_gib_opens_without_its_records_in_memory() {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer reserves more address space than any limit here");
#endif
        const fs::path huge = *dir / "HUGE.SEQ";
        fs::copy_file(lap7.toStdString(), huge);
        // 2^32 - 1 bytes, the most a 32-bit size can express. Growing the file adds zeros, which
        // most file systems keep as a hole that takes no disk space.
        fs::resize_file(huge, 4294967295u);
        struct stat status {};
        // st_blocks counts units of 512 bytes whatever the block size of the file system, so more
        // than 2048 of them is over 1 MiB: the hole was not kept, and the test would fill the
        // disk.
        if (::stat(huge.c_str(), &status) != 0 || status.st_blocks * 512 > 1 << 20)
            QSKIP("this file system writes the zeros of a sparse file out");
        rlimit before{};
        QVERIFY(::getrlimit(RLIMIT_AS, &before) == 0);
        std::ifstream statm("/proc/self/statm");
        std::uint64_t pages = 0;
        // The first number in statm is the whole address space of the process, in pages.
        statm >> pages;
        rlimit limited = before;
        // The limit counts what is mapped already, so the gigabyte is added to the present size:
        // 50000 pages of 4096 bytes give 204800000 + 1073741824 = 1278541824. Only the soft limit
        // changes, since an unprivileged process could not raise a lowered hard limit again.
        limited.rlim_cur = pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE)) + (1ull << 30);
        QVERIFY(::setrlimit(RLIMIT_AS, &limited) == 0);
        Open(Path_To_QString(huge));
        // Restored before the outcome is checked: a failing QVERIFY returns from the slot at once
        // and would leave the limit on for the tests after it.
        QVERIFY(::setrlimit(RLIMIT_AS, &before) == 0);
        QVERIFY(fake->Errors.isEmpty());
        QVERIFY(Shown(w->Time_GroupBox));
        QCOMPARE(w->Pilot_Name_Edit->text(), QStringLiteral("Ann"));
        // Whole records only: 4294966979 / 64 is 67108859, and the 3 bytes left over count for
        // nothing.
        QCOMPARE(w->Ghost_Data->Record_Count(), (4294967295u - 316) / 64);
    }

    void failed_open_shows_its_code_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("code");
        QTest::newRow("missing file") << QStringLiteral("absent.SEQ") << int(Load_No_Such_File);
        // A folder with an accepted extension gets past the check of the name and is then reported
        // like a missing file.
        QTest::newRow("folder") << QStringLiteral("folder.ght") << int(Load_No_Such_File);
        QTest::newRow("no extension") << QStringLiteral("LAP7") << int(Load_Bad_Extension);
        QTest::newRow("ends in a dot") << QStringLiteral("LAP7.") << int(Load_Bad_Extension);
        // This test makes no LAP7.txt, yet the code expected is the one for the extension: the
        // name is judged before the file is looked for.
        QTest::newRow("other extension") << QStringLiteral("LAP7.txt") << int(Load_Bad_Extension);
        QTest::newRow("a further extension") << QStringLiteral("LAP7.SEQ.bak") << int(Load_Bad_Extension);
    }

    void failed_open_shows_its_code() {
        QFETCH(QString, name);
        QFETCH(int, code);
        fs::create_directory(*dir / "folder.ght");
        // This file does exist and holds a good ghost, so its refusal can only come from the last
        // extension, .bak.
        fs::copy_file(lap7.toStdString(), *dir / "LAP7.SEQ.bak");
        // Starts from an expanded window with a ghost in it; otherwise the checks for hidden
        // panels and dropped data would pass without the failure doing anything.
        Open(lap7);
        QTest::mouseClick(w->Show_Export_BitBtn, Qt::LeftButton);
        fake->Reset();
        const QString path = Path_To_QString(*dir / name.toStdString());
        Open(path);
        QCOMPARE(fake->Beeps, 1);
        QCOMPARE(fake->Errors.size(), 1);
        QCOMPARE(fake->Errors[0].Title, QStringLiteral("Error"));
        // The number is the load result itself: Load_No_Such_File reads "Code : 1".
        QCOMPARE(fake->Errors[0].Text, QStringLiteral("Erreur lecture du fichier. Code : %1").arg(code));
        const QString reason = code == Load_No_Such_File ? QStringLiteral("no such file")
                                                         : QStringLiteral("not a .seq or .ght file");
        QCOMPARE(fake->Errors[0].Informative, path + QStringLiteral(": ") + reason);
        // The beep comes before the error box, not once it is closed.
        QCOMPARE(fake->Errors[0].Beeps_Before, 1);
        Expect_No_Ghost_Shown();
        // The refused path stays in the field, whereas a cancel empties it.
        QCOMPARE(w->SEQ_Source_File_Edit->text(), path);
        // The data of the ghost opened before must go too, or an export could still write a ghost
        // that is no longer shown.
        QVERIFY(!w->Ghost_Data);
        // A name that failed still sets the folder for the next dialog, kept with its closing
        // slash.
        QCOMPARE(w->Last_Directory.Shown, Path_To_QString(dir->Path()) + QLatin1Char('/'));
    }

    // As the command line says them: the window reads a ghost as it does.
    void io_error_while_loading_is_reported_and_hides_the_ghost_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message"); // %1 the file's name
        QTest::newRow("a link loop") << QStringLiteral("loop.SEQ")
                                     << QStringLiteral(
                                            "Cannot open file \"%1\": Too many levels of symbolic links");
        // Opening a FIFO for reading normally waits for a writer. None ever comes here, so a plain
        // open would hang the whole test program.
        QTest::newRow("a FIFO, which must not block")
            << QStringLiteral("pipe.SEQ")
            << QStringLiteral("Cannot open file \"%1\": not a regular file (a FIFO)");
        QTest::newRow("a file that gives less than its size")
            << QStringLiteral("sysfs.SEQ")
            << QStringLiteral("Cannot read file \"%1\": it became shorter while it was read");
    }

    void io_error_while_loading_is_reported_and_hides_the_ghost() {
        QFETCH(QString, name);
        QFETCH(QString, message);
        Open(lap7);
        // The target is relative to the link's own folder, so the link points to itself.
        fs::create_symlink("loop.SEQ", *dir / "loop.SEQ"); // the system cannot open it, even for root
        QVERIFY(::mkfifo((*dir / "pipe.SEQ").c_str(), 0600) == 0);
        // A sysfs attribute claims 4096 bytes and gives a few: the header comes short.
        const fs::path sysfs = "/sys/devices/system/cpu/online";
        // Only this row needs sysfs, so only this row is skipped where the attribute is absent or
        // claims 64 bytes or fewer.
        if (name == QLatin1String("sysfs.SEQ")) {
            if (!fs::exists(sysfs) || fs::file_size(sysfs) <= 64)
                QSKIP("no sysfs attribute to read short");
            fs::create_symlink(sysfs, *dir / "sysfs.SEQ");
        }
        fake->Reset();
        const QString path = Path_To_QString(*dir / name.toStdString());
        Open(path);
        // System errors are reported differently from the coded ones: no beep, the program's name
        // as title, and the whole message in the main text without a code.
        QCOMPARE(fake->Beeps, 0);
        QCOMPARE(fake->Errors.size(), 1);
        QCOMPARE(fake->Errors[0].Title, QStringLiteral("Trailscope V3.1"));
        QCOMPARE(fake->Errors[0].Text, message.arg(path));
        Expect_No_Ghost_Shown();
        QVERIFY(!w->Ghost_Data);
        // the program goes on
        Open(lap7);
        QVERIFY(Shown(w->Time_GroupBox));
    }

    void cancel_hides_the_ghost_without_a_beep() {
        Open(lap7);
        QTest::mouseClick(w->Show_Export_BitBtn, Qt::LeftButton);
        fake->Reset();
        Cancel();
        QCOMPARE(fake->Beeps, 0);
        QVERIFY(fake->Errors.isEmpty());
        Expect_No_Ghost_Shown();
        QVERIFY(w->SEQ_Source_File_Edit->text().isEmpty());
        // A cancel hides the panels and empties the path but keeps the loaded data, unlike a
        // failed open, which drops it.
        QVERIFY(w->Ghost_Data);
        Open(lap7);
        QVERIFY(Shown(w->Time_GroupBox));
    }

    void dialog_opens_in_the_last_folder() {
        fs::create_directory(*dir / "other");
        Cancel();
        Open(Path_To_QString(*dir / "other" / "absent.GHT"));
        Cancel();
        Open(lap7);
        const QString home = QDir::homePath() + QLatin1Char('/');
        const QString other = Path_To_QString(*dir / "other") + QLatin1Char('/');
        // Each dialog records the folder it starts in, before its answer counts. The first cancel
        // leaves home for the second dialog; absent.GHT fails there but moves the third to
        // "other"; the cancel there changes nothing for the fourth. The folder of lap7 would show
        // only in a fifth.
        QCOMPARE(fake->Dialog_Folders, (QStringList{home, home, other, other}));
        // Holds a TGhost_Kind in spite of its name, so it is compared with an enumerator and not
        // read as a flag.
        QVERIFY(w->Is_GHT_File == TGhost_Kind::Seq);
        QCOMPARE(fake->Dialog_Filters.first(),
                 QStringLiteral("Ghost Files (*.SEQ *.GHT)|SEQ Files (*.SEQ)|GHT Files (*.GHT)"));
    }

    void extension_decides_the_kind() {
        auto plan = ghostgen::Lap7_Ghost();
        plan.Ght = true;
        // Two dots and mixed case: only the part after the last dot decides the kind, and its case
        // does not matter. The base name therefore keeps "race.final".
        const QString ght = Path_To_QString(*dir / "race.final.gHt");
        ghostgen::Write_File(ght.toStdString(), ghostgen::Build_Ghost(plan));
        Open(ght);
        QVERIFY(w->Is_GHT_File == TGhost_Kind::Ght);
        QCOMPARE(w->Base_Layer_Name_MEdit->text(), QStringLiteral("race.final_Ann"));
        QCOMPARE(w->Time_Before_Race_Edit->text(), QStringLiteral("00' 01\" 50"));
        Open(Path_To_QString(*dir / "x.txt"));
        QVERIFY2(w->Is_GHT_File == TGhost_Kind::Ght, "a refused extension leaves the kind as it was");
    }

    void command_line_data() {
        using TAction = TWindow_Arguments::TAction;
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<TAction>("action");
        QTest::addColumn<QString>("ghost");   // relative to the test's folder
        QTest::addColumn<QString>("message"); // contained in it
        const auto row = [](const char* name, const char* arguments, TAction action, const char* ghost = "",
                            const char* message = "") {
            // Splitting an empty string would give one empty argument; SkipEmptyParts makes the
            // row "nothing" pass no argument at all. No argument in these rows can contain a
            // space.
            QTest::newRow(name) << QString::fromLatin1(arguments).split(QLatin1Char(' '), Qt::SkipEmptyParts)
                                << action << QString::fromLatin1(ghost) << QString::fromLatin1(message);
        };
        row("nothing", "", TAction::Run);
        row("a relative name", "./LAP7.SEQ", TAction::Run, "LAP7.SEQ");
        // After -- a leading dash no longer marks an option. The file need not exist, as this row
        // ends once the parsing is checked.
        row("a name that looks like an option, after --", "-- -x.SEQ", TAction::Run, "-x.SEQ");
        row("help wins over a mistake", "--bogus --help", TAction::Help);
        row("version", "-v", TAction::Version);
        row("an unknown option", "--open a.SEQ", TAction::Usage_Error, "", "unknown option '--open'");
        row("two ghosts", "a.SEQ b.SEQ", TAction::Usage_Error, "", "one ghost at a time");
    }

    void command_line() {
        using TAction = TWindow_Arguments::TAction;
        QFETCH(QStringList, arguments);
        QFETCH(TAction, action);
        QFETCH(QString, ghost);
        QFETCH(QString, message);
        const QString folder = Path_To_QString(dir->Path());
        // The parser expects the program's name first, as in argv.
        std::vector<std::string> given{"trailscope"};
        for (const QString& argument : arguments)
            given.push_back(argument.toStdString());
        // The second argument is the folder that relative names start from: ./LAP7.SEQ becomes
        // that folder, a slash and LAP7.SEQ, with the ./ gone.
        const TWindow_Arguments parsed = Parse_Window_Arguments(given, dir->Path().string());
        QCOMPARE(parsed.Action, action);
        QCOMPARE(parsed.Ghost.Shown, ghost.isEmpty() ? QString() : folder + QLatin1Char('/') + ghost);
        // Every string contains the empty one, so rows without a message check nothing here.
        QVERIFY2(parsed.Message.contains(message), qPrintable(parsed.Message));
        // Only the row for LAP7.SEQ names a ghost to open; the others are finished once parsed.
        if (action != TAction::Run || ghost != QLatin1String("LAP7.SEQ"))
            return;
        // as main() hands it over: opened once the event loop runs, like a confirmed name
        w->Open_Ghost_Later(parsed.Ghost);
        QTRY_VERIFY(Shown(w->Time_GroupBox));
        QCOMPARE(w->SEQ_Source_File_Edit->text(), lap7);
        QCOMPARE(fake->Beeps, 1);
    }

    // A ghost in a folder whose name is not UTF-8 opens every way in: Qt alone would show its
    // name with U+FFFD and then look for a file of that name.
    void a_ghost_in_a_folder_not_utf8_opens_data() {
        QTest::addColumn<QString>("way");
        for (const char* way :
             {"named whole", "named in the current folder", "named with /./", "named with //", "dropped",
              "from the recent list of a later run", "browsed in its folder"})
            QTest::newRow(way) << QString::fromLatin1(way);
    }
    void a_ghost_in_a_folder_not_utf8_opens() {
        QFETCH(QString, way);
        // In UTF-8 the byte E9 must be followed by two continuation bytes. Here the name ends, so
        // the name cannot be decoded.
        const fs::path folder = dir->Path() / "lat\xE9";
        fs::create_directory(folder);
        const std::string ghost = (folder / "a.SEQ").string();
        fs::copy_file(lap7.toStdString(), ghost);
        // Makes sure the case is a real one: the shown form has lost the byte, so only the name's
        // Bytes can still find the file.
        QVERIFY(TFile_Name::From_Bytes(ghost).Shown.contains(QChar(0xFFFD)));
        // as main() parses its arguments, then hands the ghost over once the event loop runs
        const auto command_line = [&](const std::string& argument) {
            const TWindow_Arguments parsed =
                Parse_Window_Arguments({"trailscope", argument}, Current_Folder());
            w->Open_Ghost_Later(parsed.Ghost);
        };
        if (way == QLatin1String("named whole")) {
            command_line(ghost);
        } else if (way == QLatin1String("named in the current folder")) {
            const fs::path before = fs::current_path();
            fs::current_path(folder);
            command_line("a.SEQ");
            // The current folder is put back before the event loop opens the ghost, so this works
            // only if the parser has already made the name absolute.
            fs::current_path(before);
        } else if (way == QLatin1String("named with /./")) {
            command_line(folder.string() + "/./a.SEQ");
        } else if (way == QLatin1String("named with //")) {
            command_line(folder.string() + "//a.SEQ");
        } else if (way == QLatin1String("dropped")) {
            // a file manager's URL carries the byte as %E9
            QMimeData mime;
            // The URL is built from the raw bytes, with slashes left unescaped. Going through a
            // QString and fromLocalFile would replace the byte before the window saw it.
            mime.setUrls({QUrl::fromEncoded(QByteArray("file://") +
                                            QByteArray::fromStdString(ghost).toPercentEncoding("/"))});
            QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(w.get(), &enter);
            QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(w.get(), &drop);
        } else if (way == QLatin1String("from the recent list of a later run")) {
            command_line(ghost);
            // The ghost must have opened before the window is replaced, or the new one would find
            // no entry in the list.
            QTRY_VERIFY(Shown(w->Time_GroupBox));
            New_Window();
            fake->Reset();
            w->Show_Recent_Menu();
            QTRY_VERIFY(w->Recent_Menu->isVisible());
            w->Recent_Menu->actions()[0]->trigger();
        } else {
            command_line(ghost);
            QTRY_VERIFY(Shown(w->Time_GroupBox));
            fake->Reset();
            Open(QStringLiteral("a.SEQ")); // typed in the dialog, which starts beside the last ghost
            // Compared as bytes, since the shown form cannot name this folder; canonical()
            // resolves links that may lie on the way to the temporary folder.
            QCOMPARE(fake->Dialog_Real_Folders, std::vector<std::string>{fs::canonical(folder).string()});
        }
        QTRY_VERIFY(Shown(w->Time_GroupBox));
        QVERIFY(fake->Errors.isEmpty());
        // The bytes must match exactly, so /./ and // have to be tidied away while E9 is kept.
        QCOMPARE(w->Ghost_File.Bytes, ghost);
        QCOMPARE(w->SEQ_Source_File_Edit->text(), TFile_Name::From_Bytes(ghost).Shown);
    }

    void dropped_ghost_opens_and_other_files_are_refused_data() {
        QTest::addColumn<QStringList>("files"); // in the test's folder, unless a URL
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("opens");
        const auto row = [](const char* name, const char* files, const char* target, bool opens) {
            QTest::newRow(name) << QString::fromLatin1(files).split(QLatin1Char(' '))
                                << QString::fromLatin1(target) << opens;
        };
        row("a ghost", "LAP7.SEQ", "SEQ_Reader", true);
        row("a ghost on the name field", "LAP7.SEQ", "Base_Layer_Name_MEdit", true);
        row("a GHT in mixed case", "race.gHt", "Pilot_Name_Edit", true);
        row("a text file", "notes.txt", "SEQ_Reader", false);
        row("a ghost's backup", "LAP7.SEQ.bak", "SEQ_Reader", false);
        row("two ghosts", "LAP7.SEQ race.gHt", "SEQ_Reader", false);
        row("not a local file", "https://example.org/LAP7.SEQ", "SEQ_Reader", false);
    }

    void dropped_ghost_opens_and_other_files_are_refused() {
        QFETCH(QStringList, files);
        QFETCH(QString, target);
        QFETCH(bool, opens);
        QList<QUrl> urls;
        // A colon marks a full URL; other entries are names in the test's folder.
        for (const QString& file : files)
            urls << (file.contains(QLatin1Char(':'))
                         ? QUrl(file)
                         : QUrl::fromLocalFile(Path_To_QString(*dir / file.toStdString())));
        Ghost_Copy("race.gHt");
        Open(lap7); // the panels show, so that a drop on a field of theirs can be tried
        // The cancel hides the panels and empties the path again, so whatever shows after the drop
        // comes from the drop.
        Cancel();
        fake->Reset();
        // findChild searches below the window and would not find the window itself.
        QWidget* on = target == w->objectName() ? w.get() : w->findChild<QWidget*>(target);
        QVERIFY(on);
        w->Base_Layer_Name_MEdit->setText(QStringLiteral("kept"));
        QMimeData mime;
        mime.setUrls(urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(on, &enter);
        QCOMPARE(enter.isAccepted(), opens);
        // Sent even when the drag was refused, so the drop handler has to refuse by itself too.
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(on, &drop);
        QCOMPARE(drop.isAccepted(), opens);
        if (opens) {
            QTRY_VERIFY(Shown(w->Time_GroupBox));
            QCOMPARE(QUrl::fromLocalFile(w->SEQ_Source_File_Edit->text()), urls[0]);
            QCOMPARE(fake->Beeps, 1);
        } else {
            // An accepted drop may open its ghost only later, so the event loop gets time to run
            // before the test concludes that nothing happened.
            QTest::qWait(20);
            QVERIFY(w->SEQ_Source_File_Edit->text().isEmpty());
            QCOMPARE(fake->Beeps, 0);
            QCOMPARE(w->Base_Layer_Name_MEdit->text(), QStringLiteral("kept"));
        }
    }

    void dialog_starts_in_the_folder_of_the_last_run() {
        const QString ghosts = Path_To_QString(*dir / "ghosts") + QLatin1Char('/');
        Open(Ghost_Copy("ghosts/A.SEQ"));
        New_Window();
        Cancel();
        QCOMPARE(fake->Dialog_Folders.last(), ghosts);
        QCOMPARE(w->Last_Directory.Shown, ghosts);
        // within a run the last confirmed name leads, even one that failed
        Open(Path_To_QString(*dir / "absent.SEQ"));
        Cancel();
        QCOMPARE(fake->Dialog_Folders.last(), Path_To_QString(dir->Path()) + QLatin1Char('/'));
        // a folder that has gone since gives home again
        fs::remove_all((*dir / "ghosts"));
        // The open fails, but the vanished folder becomes the last one, and that is what the next
        // window finds stored.
        Open(Path_To_QString(*dir / "ghosts" / "A.SEQ"));
        New_Window();
        Cancel();
        QCOMPARE(fake->Dialog_Folders.last(), QDir::homePath() + QLatin1Char('/'));
    }

    void recent_ghosts_newest_first_and_missing_ones_dropped() {
        QStringList opened;
        for (int i = 1; i <= 9; ++i)
            Open(opened.emplaceBack(Ghost_Copy("G" + std::to_string(i) + ".SEQ")));
        Open(opened[4]);                            // again: to the top, not twice
        Open(Path_To_QString(*dir / "absent.SEQ")); // never opened: not listed
        // The list holds eight. Nine opens leave G9 to G2 and push out G1; opening G5 again moves
        // it up, which gives G5, G9, G8, G7, G6, G4, G3, G2.
        const QStringList expected{opened[4], opened[8], opened[7], opened[6],
                                   opened[5], opened[3], opened[2], opened[1]};
        QCOMPARE(w->Recent_Ghosts.Shown(), expected);
        New_Window();
        // The new window reads the list back from the stored settings, in the same order.
        QCOMPARE(w->Recent_Ghosts.Shown(), expected);

        // from the keyboard: the path field's drop-down, its first entry active
        fs::remove(opened[4].toStdString());
        Activate();
        w->SEQ_Source_File_Edit->setFocus();
        fake->Reset();
        QTest::keyClick(w->SEQ_Source_File_Edit, Qt::Key_Down, Qt::AltModifier);
        QTRY_VERIFY(w->Recent_Menu->isVisible());
        // G5 is deleted but still listed: a missing file is noticed only when its entry is chosen.
        QCOMPARE(w->Recent_Menu->actions().size(), 8);
        QTest::keyClick(w->Recent_Menu, Qt::Key_Return);
        QCOMPARE(fake->Errors.size(), 1);
        QCOMPARE(fake->Errors[0].Text, QStringLiteral("Erreur lecture du fichier. Code : 1"));
        // The failed open takes the entry out and leaves the order of the rest alone.
        QCOMPARE(w->Recent_Ghosts.Shown(), expected.mid(1));
        QVERIFY(fake->Dialog_Folders.isEmpty());

        w->Show_Recent_Menu();
        QTRY_VERIFY(w->Recent_Menu->isVisible());
        // With G5 gone the menu starts G9, G8, G7, so index 2 is G7, which is expected[3].
        w->Recent_Menu->actions()[2]->trigger();
        QCOMPARE(w->SEQ_Source_File_Edit->text(), expected[3]);
        QVERIFY(Shown(w->Time_GroupBox));
        QCOMPARE(w->Recent_Ghosts.Shown().first(), expected[3]);
        // trigger() runs the action without closing the menu, unlike a click or Return, so the
        // popup is closed by hand.
        w->Recent_Menu->hide();
    }
};

TRAILSCOPE_REGISTER_TEST(Window_Open_Test)

#include "Window_Open_Test.moc"
