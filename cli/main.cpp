// trailscope-cli: the ghost summary, the timing report and the script export for batch work.

#include "Export_Command.h"
#include "Ghost_Layout.h"
#include "Ghost_Summary.h"
#include "Ght_Seq_Export.h"
#include "Memory_IO.h"
#include "Memory_Tools.h"
#include "Single_Byte_Text.h"
#include "Text_File.h"
#include "Timing_Report.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <iostream>
#include <string>

using namespace trailscope;

namespace {

constexpr int Exit_Usage = 64; // sysexits EX_USAGE
constexpr int Exit_Io = 74;    // sysexits EX_IOERR

const char* const Usage_Text =
    "Usage:\n"
    "  trailscope-cli info   GHOST [--full-time] [--json]\n"
    "  trailscope-cli report GHOST [--full-time]\n"
    "  trailscope-cli export GHOST [--format scr|ms] [--by-section] [--no-inter-sections]\n"
    "                              [--base-name NAME] [--output FILE|-]\n"
    "  trailscope-cli --help | --version\n";

const char* const Help_Text =
    "Reads a racing-game ghost (.SEQ or .GHT) and prints its summary, its timing report,\n"
    "or its trajectory as an AutoCAD (.Scr) or 3ds Max (.Ms) script.\n\n"
    "Commands:\n"
    "  info     the pilot, car, car parameters, times and default layer base name\n"
    "           --full-time  times with their raw values;  --json  one JSON object\n"
    "  report   the timing report, CR LF after every line  (--full-time as above)\n"
    "  export   writes BASE_Ght.Scr or BASE_Ght.Ms in the current folder\n"
    "           --format scr|ms        AutoCAD script (default) or MAXScript\n"
    "           --by-section           one object per race section\n"
    "           --no-inter-sections    do not repeat a section's last point in the next\n"
    "           --base-name NAME       the layer base name (default: FILE_PILOT)\n"
    "           --output FILE|-        write there instead, '-' for standard output\n\n"
    "Exit status: 0 done; 1, 3, 10 the ghost could not be read (that code); 64 usage; 74 I/O error.\n";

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

    const QCommandLineOption full_time = Flag("full-time", "times with their raw values");
    const QCommandLineOption json = Flag("json", "one JSON object");
    const QCommandLineOption format(QStringLiteral("format"), QStringLiteral("scr or ms"), QStringLiteral("FORMAT"),
                                    QStringLiteral("scr"));
    const QCommandLineOption by_section = Flag("by-section", "one object per section");
    const QCommandLineOption no_inter = Flag("no-inter-sections", "no inter-section points");
    const QCommandLineOption base_name(QStringLiteral("base-name"), QStringLiteral("layer base name"),
                                       QStringLiteral("NAME"));
    const QCommandLineOption output(QStringLiteral("output"), QStringLiteral("output file or -"),
                                    QStringLiteral("FILE"));

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    if (command == QLatin1String("info"))
        parser.addOptions({full_time, json});
    else if (command == QLatin1String("report"))
        parser.addOption(full_time);
    else if (command == QLatin1String("export"))
        parser.addOptions({format, by_section, no_inter, base_name, output});
    else
        return Usage_Error(QStringLiteral("unknown command '%1'").arg(command));

    QStringList rest = arguments.mid(1); // the parser takes the first item as the program's name
    if (!parser.parse(rest))
        return Usage_Error(parser.errorText());
    const QStringList ghosts = parser.positionalArguments();
    if (ghosts.size() != 1)
        return Usage_Error(QStringLiteral("give exactly one ghost file"));

    const TScript_Format* script = nullptr;
    if (command == QLatin1String("export")) {
        script = Find_Script_Format(parser.value(format).toStdString());
        if (script == nullptr)
            return Usage_Error(QStringLiteral("unknown format '%1'").arg(parser.value(format)));
    }

    TLoaded_Ghost ghost;
    if (const int code = Load(ghosts.front(), ghost); code != 0)
        return code;
    const bool full = command != QLatin1String("export") && parser.isSet(full_time);
    const TGhost_Summary summary = Build_Ghost_Summary(ghost.Image, ghost.Is_Ght, full, ghost.File_Name);

    if (command == QLatin1String("info")) {
        if (parser.isSet(json)) {
            const QByteArray text = QJsonDocument(Info_Json(ghost, summary, full)).toJson(QJsonDocument::Indented);
            return Write_Stdout(std::string_view(text.constData(), std::size_t(text.size()))) ? 0 : Exit_Io;
        }
        return Write_Stdout(Info_Text(ghost, summary)) ? 0 : Exit_Io;
    }
    if (command == QLatin1String("report"))
        return Write_Stdout(Build_Timing_Report(summary)) ? 0 : Exit_Io;

    TExport_Settings settings;
    settings.Format = script;
    settings.By_Section = parser.isSet(by_section);
    settings.Include_Inter_Sections = !settings.By_Section || !parser.isSet(no_inter);
    settings.Base_Name = parser.isSet(base_name) ? parser.value(base_name) : Q(summary.Base_Layer_Name);
    if (parser.value(output) == QLatin1String("-")) {
        bool written = true;
        TText_List list([&written](std::string_view chunk) { written = written && Write_Stdout(chunk); });
        Write_Script(ghost.Image, ghost.Is_Ght, settings, System_Decimal_Separator(), list);
        if (!written) {
            std::cerr << "trailscope-cli: cannot write to standard output\n";
            return Exit_Io;
        }
        return 0;
    }
    Save_Script(ghost.Image, ghost.Is_Ght, settings,
                parser.isSet(output) ? parser.value(output) : Script_File_Path(settings, QDir::current()));
    return 0;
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
