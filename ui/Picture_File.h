#pragma once

// A picture saved in the format its file's name asks for: SVG, or any that Qt writes (PNG, JPEG,
// BMP ...), whole or not at all as the exports are, a failure leaving what was there.

#include "File_Name.h"

#include <QFileDialog>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QPainter;

namespace trailscope {

// The save dialog's choices of format.
void Offer_Picture_Formats(QFileDialog& dialog);
// The name chosen in that dialog, with the ending of the format chosen when it has none.
TFile_Name With_Chosen_Format(const TFile_Name& chosen, const QFileDialog& dialog);

// A saved picture's heading: its lines in a band across the top, the first larger, each cut
// short with an ellipsis where the picture is narrower. Heading_Height is the band's height.
int Heading_Height(const QStringList& lines);
void Paint_Heading(QPainter& painter, int width, const QStringList& lines);

// paint draws the picture at size; title names it where the format keeps one. Returns why it
// was not saved, or nothing.
std::optional<QString> Save_Picture_File(const TFile_Name& file, QSize size, const QString& title,
                                         const std::function<void(QPainter&)>& paint);

} // namespace trailscope
