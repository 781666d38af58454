// trailscope-cli: the ghost summary, the timing report and the script export for batch work.

#include "Export_Command.h"
#include "Ghost_Compare.h"
#include "Ghost_Layout.h"
#include "Ghost_Summary.h"
#include "Export_Formats.h"
#include "Ght_Seq_Export.h"
#include "Memory_IO.h"
#include "Memory_Tools.h"
#include "Single_Byte_Text.h"
#include "Timing_Report.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <cstdio>
#include <iostream>
#include <string>

using namespace trailscope;

namespace {

constexpr int Exit_Usage = 64; // sysexits EX_USAGE
constexpr int Exit_Io = 74;    // sysexits EX_IOERR

const char* const Usage_Text =
    "Usage:\n"
    "  trailscope-cli info    GHOST... [--full-time] [--json]\n"
    "  trailscope-cli report  GHOST... [--full-time]\n"
    "  trailscope-cli export  GHOST... [--format scr|ms|dxf|svg|csv|obj] [--by-section]\n"
    "                         [--no-inter-sections] [--base-name NAME] [--output FILE|-] [--output-dir DIR]\n"
    "  trailscope-cli compare REFERENCE OTHER [--full-time] [--json]\n"
    "  trailscope-cli --help | --version\n";

const char* const Help_Text =
    "Reads a racing-game ghost (.SEQ or .GHT) and prints its summary, its timing report,\n"
    "or its trajectory as an AutoCAD (.Scr) or 3ds Max (.Ms) script.\n\n"
    "Commands (each ghost is handled on its own; one that fails does not stop the others):\n"
    "  info     the pilot, car, car parameters, times and default layer base name\n"
    "           --full-time  times with their raw values;  --json  JSON (an array for several)\n"
    "  report   the timing report, CR LF after every line  (--full-time as above)\n"
    "  export   writes BASE_Ght.<suffix> in the current folder\n"
    "           --format scr|ms        AutoCAD script (default) or MAXScript\n"
    "           --format dxf|svg|csv|obj  DXF R12, SVG top view, CSV of the records, Wavefront OBJ\n"
    "           --by-section           one object per race section\n"
    "           --no-inter-sections    do not repeat a section's last point in the next\n"
    "           --base-name NAME       the layer base name (default: FILE_PILOT; one ghost only)\n"
    "           --output FILE|-        write there instead, '-' for standard output (one ghost only)\n"
    "           --output-dir DIR       write the files into DIR, made if missing\n"
    "  compare  the total race, lap and sector times of two ghosts side by side with their\n"
    "           deltas in seconds, and each ghost's ideal lap  (--full-time, --json as above)\n\n"
    "Exit status: 0 done; 1, 3, 10 a ghost could not be read (that code); 64 usage; 74 I/O error.\n"
    "With several ghosts, the status of the first that failed.\n";

int Usage_Error(const QString& message) {
    std::cerr << "trailscope-cli: " << message.toStdString() << "\n" << Usage_Text;
    return Exit_Usage;
}

struct TLoaded_Ghost {
    std::string File_Name;
    TFlexible_Byte_Array Image;
    bool Is_Ght = false;
};

// 0 when loaded; otherwise the exit status, its message already printed.
int Load(const QString& file_name, TLoaded_Ghost& ghost) {
    ghost.File_Name = file_name.toStdString();
    const std::int32_t code = Open_Ghost_File(ghost.File_Name, ghost.Image, ghost.Is_Ght);
    if (code != Load_Ok)
        std::cerr << ghost.File_Name << ": Erreur lecture du fichier. Code : " << code << "\n";
    return code;
}

bool Write_Stdout(std::string_view bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0;
}

std::string Info_Text(const TLoaded_Ghost& ghost, const TGhost_Summary& s) {
    std::string text;
    const auto line = [&](const char* label, const std::string& value) {
        text += label;
        text += value;
        text += '\n';
    };
    line("File : ", ghost.File_Name);
    line("Pilot Name : ", s.Pilot_Name);
    line("Used car : ", s.Used_Car);
    line("Car parameters : ", s.Car_Parameters);
    line("Total Ghost Time : ", s.Total_Ghost_Time);
    line("Time Before Race : ", s.Time_Before_Race);
    line("Total Race Time : ", s.Total_Race_Time);
    for (std::size_t lap = 0; lap < 3; ++lap) {
        line(("Lap " + std::to_string(lap + 1) + " : ").c_str(), s.Lap_Times[lap]);
        for (std::size_t sector = 0; sector < 4; ++sector)
            line(("  Sector " + std::to_string(sector + 1) + " : ").c_str(), s.Sector_Times[lap][sector]);
    }
    line("Layer-Object base name : ", s.Base_Layer_Name);
    return text;
}

QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

QJsonObject Time_Json(std::uint32_t raw, bool full_time) {
    return QJsonObject{{QStringLiteral("raw"), qint64(raw)},
                       {QStringLiteral("text"), Q(Ghost_Time_To_String(raw, full_time))}};
}

QJsonObject Info_Json(const TLoaded_Ghost& ghost, const TGhost_Summary& s, bool full_time) {
    const TGhost_Header header = Read_Ghost_Header(ghost.Image, ghost.Is_Ght);
    const TGhost_Times& t = header.Times;

    QJsonObject parameters;
    for (std::size_t i = 0; i < Car_Parameters.size(); ++i) {
        const QString key = QString::fromLatin1(Car_Parameters[i].Label).toLower();
        parameters.insert(key, header.Parameters ? QJsonValue(int((*header.Parameters)[i])) : QJsonValue());
    }
    QJsonArray laps;
    for (std::size_t lap = 0; lap < 3; ++lap) {
        QJsonObject entry = Time_Json(t.Laps[lap], full_time);
        QJsonArray sectors;
        for (const std::uint32_t sector : t.Sectors[lap])
            sectors.append(Time_Json(sector, full_time));
        entry.insert(QStringLiteral("sectors"), sectors);
        laps.append(entry);
    }
    QJsonArray section_times;
    for (const std::uint32_t entry : Get_Section_Times(ghost.Image, ghost.Is_Ght))
        section_times.append(qint64(entry));

    return QJsonObject{
        {QStringLiteral("file"), Q(ghost.File_Name)},
        {QStringLiteral("kind"), ghost.Is_Ght ? QStringLiteral("GHT") : QStringLiteral("SEQ")},
        {QStringLiteral("pilot"), Q(s.Pilot_Name)},
        {QStringLiteral("car"), Q(s.Used_Car)},
        {QStringLiteral("car_parameters"), parameters},
        {QStringLiteral("car_parameters_text"), Q(s.Car_Parameters)},
        {QStringLiteral("times"),
         QJsonObject{{QStringLiteral("total_ghost"), Time_Json(t.Total_Ghost, full_time)},
                     {QStringLiteral("total_race"), Time_Json(t.Total_Race, full_time)},
                     {QStringLiteral("before_race"), Time_Json(t.Before_Race, full_time)},
                     {QStringLiteral("laps"), laps}}},
        {QStringLiteral("layer_base_name"), Q(s.Base_Layer_Name)},
        {QStringLiteral("records"), qint64(Record_Count(ghost.Image, ghost.Is_Ght))},
        {QStringLiteral("section_times"), section_times},
    };
}

QCommandLineOption Flag(const char* name, const char* help) {
    return QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(help));
}

QJsonObject Compare_Time_Json(std::uint64_t raw, bool full_time) {
    return QJsonObject{{QStringLiteral("raw"), qint64(raw)},
                       {QStringLiteral("text"), Q(Long_Time_To_String(raw, full_time))}};
}

QJsonObject Compare_Row_Json(const TCompare_Row& row, bool full_time) {
    const auto delta = Delta(row);
    return QJsonObject{
        {QStringLiteral("label"), Q(row.Label).trimmed()},
        {QStringLiteral("reference"), Compare_Time_Json(row.Reference, full_time)},
        {QStringLiteral("other"), Compare_Time_Json(row.Other, full_time)},
        {QStringLiteral("delta"),
         QJsonObject{{QStringLiteral("raw"), delta ? QJsonValue(qint64(*delta)) : QJsonValue()},
                     {QStringLiteral("text"), delta ? Q(Delta_Text(*delta)) : QString()}}},
    };
}

// The options of every command; each command takes the ones it names.
struct TOptions {
    QCommandLineOption Full_Time = Flag("full-time", "times with their raw values");
    QCommandLineOption Json = Flag("json", "JSON");
    QCommandLineOption Format{QStringLiteral("format"), QStringLiteral("output format"), QStringLiteral("FORMAT"),
                              QStringLiteral("scr")};
    QCommandLineOption By_Section = Flag("by-section", "one object per section");
    QCommandLineOption No_Inter = Flag("no-inter-sections", "no inter-section points");
    QCommandLineOption Base_Name{QStringLiteral("base-name"), QStringLiteral("layer base name"),
                                 QStringLiteral("NAME")};
    QCommandLineOption Output{QStringLiteral("output"), QStringLiteral("output file or -"), QStringLiteral("FILE")};
    QCommandLineOption Output_Dir{QStringLiteral("output-dir"), QStringLiteral("output folder"),
                                  QStringLiteral("DIR")};
};

// Exports one loaded ghost as the options say; throws TIo_Error.
int Export_One(const TLoaded_Ghost& ghost, const TGhost_Summary& summary, const QCommandLineParser& parser,
               const TOptions& o, const TExport_Format* format) {
    TExport_Settings settings;
    settings.Format = format;
    settings.By_Section = parser.isSet(o.By_Section);
    settings.Include_Inter_Sections = !settings.By_Section || !parser.isSet(o.No_Inter);
    settings.Base_Name = parser.isSet(o.Base_Name) ? parser.value(o.Base_Name) : Q(summary.Base_Layer_Name);
    if (parser.value(o.Output) == QLatin1String("-")) {
        bool written = true;
        TText_List list([&written](std::string_view chunk) { written = written && Write_Stdout(chunk); });
        Write_Export(ghost.Image, ghost.Is_Ght, settings, list);
        if (!written) {
            std::cerr << "trailscope-cli: cannot write to standard output\n";
            return Exit_Io;
        }
        return 0;
    }
    const QDir folder = parser.isSet(o.Output_Dir) ? QDir(parser.value(o.Output_Dir)) : QDir::current();
    Save_Export(ghost.Image, ghost.Is_Ght, settings,
                parser.isSet(o.Output) ? parser.value(o.Output) : Export_File_Path(settings, folder));
    return 0;
}

int Compare(const QStringList& ghosts, bool full_time, bool json) {
    std::array<TLoaded_Ghost, 2> loaded;
    for (std::size_t i = 0; i < 2; ++i)
        if (const int code = Load(ghosts[qsizetype(i)], loaded[i]); code != 0)
            return code;
    const TGhost_Comparison comparison =
        Compare_Ghosts(Read_Ghost_Header(loaded[0].Image, loaded[0].Is_Ght).Times,
                       Read_Ghost_Header(loaded[1].Image, loaded[1].Is_Ght).Times);
    if (json) {
        QJsonArray rows;
        for (const TCompare_Row& row : comparison.Rows)
            rows.append(Compare_Row_Json(row, full_time));
        const QByteArray text =
            QJsonDocument(QJsonObject{{QStringLiteral("reference"), Q(loaded[0].File_Name)},
                                      {QStringLiteral("other"), Q(loaded[1].File_Name)},
                                      {QStringLiteral("rows"), rows},
                                      {QStringLiteral("ideal_lap"), Compare_Row_Json(comparison.Ideal_Lap, full_time)}})
                .toJson(QJsonDocument::Indented);
        return Write_Stdout(std::string_view(text.constData(), std::size_t(text.size()))) ? 0 : Exit_Io;
    }
    const std::string text = "Reference: " + loaded[0].File_Name + "\nOther:     " + loaded[1].File_Name + "\n\n" +
                             Comparison_Table(comparison, full_time);
    return Write_Stdout(text) ? 0 : Exit_Io;
}

int Run(const QStringList& arguments) {
    if (arguments.size() < 2)
        return Usage_Error(QStringLiteral("no command given"));
    const QString command = arguments[1];
    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        std::cout << Usage_Text << "\n" << Help_Text;
        return 0;
    }
    if (command == QLatin1String("--version")) {
        std::cout << "trailscope-cli " << QCoreApplication::applicationVersion().toStdString() << "\n";
        return 0;
    }

    const TOptions o;
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    if (command == QLatin1String("info") || command == QLatin1String("compare"))
        parser.addOptions({o.Full_Time, o.Json});
    else if (command == QLatin1String("report"))
        parser.addOption(o.Full_Time);
    else if (command == QLatin1String("export"))
        parser.addOptions({o.Format, o.By_Section, o.No_Inter, o.Base_Name, o.Output, o.Output_Dir});
    else
        return Usage_Error(QStringLiteral("unknown command '%1'").arg(command));

    QStringList rest = arguments.mid(1); // the parser takes the first item as the program's name
    if (!parser.parse(rest))
        return Usage_Error(parser.errorText());
    const QStringList ghosts = parser.positionalArguments();
    if (ghosts.isEmpty())
        return Usage_Error(QStringLiteral("give a ghost file"));
    // Only the options a command defines may be asked for.
    const bool exporting = command == QLatin1String("export");
    const bool full = !exporting && parser.isSet(o.Full_Time);
    const bool json = (command == QLatin1String("info") || command == QLatin1String("compare")) && parser.isSet(o.Json);

    if (command == QLatin1String("compare")) {
        if (ghosts.size() != 2)
            return Usage_Error(QStringLiteral("compare takes two ghost files"));
        return Compare(ghosts, full, json);
    }

    const TExport_Format* format = nullptr;
    if (exporting) {
        format = Find_Export_Format(parser.value(o.Format).toStdString());
        if (format == nullptr)
            return Usage_Error(QStringLiteral("unknown format '%1'").arg(parser.value(o.Format)));
        // One name for several ghosts would have each file replace the one before.
        if (ghosts.size() > 1 && (parser.isSet(o.Output) || parser.isSet(o.Base_Name)))
            return Usage_Error(QStringLiteral("--output and --base-name take one ghost; use --output-dir"));
        if (parser.isSet(o.Output) && parser.isSet(o.Output_Dir))
            return Usage_Error(QStringLiteral("give --output or --output-dir, not both"));
        if (parser.isSet(o.Output_Dir) && !QDir().mkpath(parser.value(o.Output_Dir))) {
            std::cerr << "trailscope-cli: Cannot create folder \"" << parser.value(o.Output_Dir).toStdString() << "\"\n";
            return Exit_Io;
        }
    }

    // Each ghost on its own: one that fails says so and the others still run.
    int status = 0;
    QJsonArray infos;
    for (const QString& file : ghosts) {
        int result;
        try {
            TLoaded_Ghost ghost;
            result = Load(file, ghost);
            if (result == 0) {
                const TGhost_Summary summary = Build_Ghost_Summary(ghost.Image, ghost.Is_Ght, full, ghost.File_Name);
                if (format != nullptr)
                    result = Export_One(ghost, summary, parser, o, format);
                else if (command == QLatin1String("report"))
                    result = Write_Stdout(Build_Timing_Report(summary)) ? 0 : Exit_Io;
                else if (json)
                    infos.append(Info_Json(ghost, summary, full));
                else
                    result = Write_Stdout(Info_Text(ghost, summary)) ? 0 : Exit_Io;
            }
        } catch (const TIo_Error& error) {
            std::cerr << "trailscope-cli: " << error.what() << "\n";
            result = Exit_Io;
        }
        if (status == 0)
            status = result;
    }
    if (json && !infos.isEmpty()) {
        const QJsonDocument document = ghosts.size() == 1 ? QJsonDocument(infos.first().toObject()) : QJsonDocument(infos);
        const QByteArray text = document.toJson(QJsonDocument::Indented);
        if (!Write_Stdout(std::string_view(text.constData(), std::size_t(text.size()))) && status == 0)
            status = Exit_Io;
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("trailscope-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TRAILSCOPE_VERSION));
    try {
        return Run(QCoreApplication::arguments());
    } catch (const TIo_Error& error) {
        std::cerr << "trailscope-cli: " << error.what() << "\n";
        return Exit_Io;
    }
}
