/*
 * Picks a picture's format from its file name, has the caller's function draw it into memory, and
 * then writes the bytes out in one go. Save_Picture_File refuses a suffix it cannot write before
 * anything is painted, and opens the target only once the whole picture is encoded. The dialog
 * helpers run before it and supply an ending where the user typed none. The heading functions
 * share one font rule and margin, so the measured band fits what is painted.
 */
#include "Picture_File.h"

#include "Atomic_File.h"
#include "Memory_IO.h"
#include "Qt_Text.h"
#include "Single_Byte_Text.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#if defined(TRAILSCOPE_QT_SVG)
#include <QSvgGenerator>
#endif

namespace trailscope {

namespace {

// These texts are also the keys by which With_Chosen_Format recognises the selected filter, so the
// dialog has to be given exactly these.
const QString Png_Filter = QStringLiteral("PNG image (*.png)");
const QString Svg_Filter = QStringLiteral("SVG drawing (*.svg)");
const QString Jpeg_Filter = QStringLiteral("JPEG image (*.jpg *.jpeg)");

#if defined(TRAILSCOPE_QT_SVG)
const QString Picture_Suffixes_Text = QStringLiteral(".png, .jpg or .svg");
#else
const QString Picture_Suffixes_Text = QStringLiteral(".png or .jpg");
#endif

constexpr int Heading_Margin = 8;

QFont Heading_Font(int line) {
    QFont font;
    if (line == 0) {
        font.setPointSizeF(font.pointSizeF() * 1.25);
        font.setBold(true);
    }
    return font;
}

} // namespace

void Offer_Picture_Formats(QFileDialog& dialog) {
#if defined(TRAILSCOPE_QT_SVG)
    dialog.setNameFilters({Png_Filter, Jpeg_Filter, Svg_Filter});
#else
    dialog.setNameFilters({Png_Filter, Jpeg_Filter});
#endif
}

TFile_Name With_Chosen_Format(const TFile_Name& chosen, const QFileDialog& dialog) {
    // A typed suffix wins over the selected filter, whatever it is; Save_Picture_File judges later
    // whether it can be written.
    if (!QFileInfo(chosen.Shown).suffix().isEmpty())
        return chosen;
    const QString filter = dialog.selectedNameFilter();
    // PNG is the fallback for a filter that is neither of the other two.
    return chosen + TFile_Name::From_Bytes(filter == Svg_Filter    ? ".svg"
                                           : filter == Jpeg_Filter ? ".jpg"
                                                                   : ".png");
}

int Heading_Height(const QStringList& lines) {
    if (lines.isEmpty())
        return 0;
    // The margin counts above and below: line spacings of 20 and 16 give 16 + 20 + 16 = 52.
    int height = 2 * Heading_Margin;
    for (int line = 0; line < lines.size(); ++line)
        height += QFontMetrics(Heading_Font(line)).lineSpacing();
    return height;
}

void Paint_Heading(QPainter& painter, int width, const QStringList& lines) {
    painter.save();
    painter.fillRect(QRect(0, 0, width, Heading_Height(lines)), Qt::white);
    painter.setPen(Qt::black);
    int top = Heading_Margin;
    for (int line = 0; line < lines.size(); ++line) {
        const QFont font = Heading_Font(line);
        const QFontMetrics metrics(font);
        painter.setFont(font);
        // drawText takes the baseline, not the top, hence the ascent. The elided width leaves the
        // margin free on both sides.
        painter.drawText(Heading_Margin, top + metrics.ascent(),
                         metrics.elidedText(lines[line], Qt::ElideMiddle, width - 2 * Heading_Margin));
        top += metrics.lineSpacing();
    }
    painter.restore();
}

std::optional<QString> Save_Picture_File(const TFile_Name& file, QSize size,
                                         [[maybe_unused]] const QString& title,
                                         const std::function<void(QPainter&)>& paint) {
    // Lower-cased so that .PNG matches Qt's lower-case format names.
    const QByteArray suffix = QFileInfo(file.Shown).suffix().toLower().toLatin1();
    const bool svg = suffix == "svg";
#if !defined(TRAILSCOPE_QT_SVG)
    // Qt SVG is not built for this system (Windows); the command line's export draws the track
    // and the delta as SVG without it.
    if (svg)
        return QStringLiteral("%1: this build of Trailscope saves no SVG picture; name it .png or .jpg, or "
                              "draw the track as SVG with trailscope-cli export --format svg.")
            .arg(file.Shown);
#endif
    // SVG goes through its own generator, so the image writer's list does not apply to it. An
    // empty suffix is refused here too.
    if (!svg && !QImageWriter::supportedImageFormats().contains(suffix))
        return QStringLiteral("%1: no picture can be written as \"%2\"; name it %3.")
            .arg(file.Shown, QString::fromLatin1(suffix), Picture_Suffixes_Text);
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    if (svg) {
#if defined(TRAILSCOPE_QT_SVG)
        QSvgGenerator generator;
        generator.setOutputDevice(&bytes);
        generator.setSize(size);
        generator.setViewBox(QRect(QPoint(0, 0), size));
        // Written as it is given: escaped here, as the text it draws is escaped by the writer.
        generator.setTitle(Utf8_To_QString(Xml_Text(QString_To_Utf8(title))));
        // Declared after the generator, so it is destroyed first at the end of this block; the
        // drawing is then complete before bytes is read below.
        QPainter painter(&generator);
        paint(painter);
#endif
    } else {
        // A new QImage has undefined pixels, so paint has to cover the whole size. The format
        // keeps no transparency.
        QImage image(size, QImage::Format_RGB32);
        QPainter painter(&image);
        paint(painter);
        // Painting has to end before the image is encoded.
        painter.end();
        QImageWriter writer(&bytes, suffix);
        if (!writer.write(image))
            return file.Shown + QStringLiteral(": ") + writer.errorString();
    }
    // Only a view: bytes, and for SVG the xml string below, must outlive the write.
    std::string_view written(bytes.data().constData(), static_cast<std::size_t>(bytes.size()));
    // The writer escapes markup in the names it draws (a legend, a heading) but passes on the
    // control characters and U+FFFE that XML 1.0 has no place for.
    const std::string xml = svg ? Xml_Characters(written) : std::string();
    if (svg)
        written = xml;
    try {
        TAtomic_File saved(file.Bytes);
        saved.Write(written);
        // Commit comes last, after all the bytes are written, so a failed write leaves through the
        // catch without reaching it.
        saved.Commit();
    } catch (const TIo_Error& error) {
        return QString::fromUtf8(error.what());
    }
    return std::nullopt;
}

} // namespace trailscope
