#pragma once

// A table of rows to read and choose one of (the delta's losses, gains and mini-sectors, the
// corners): read-only, whole rows chosen, columns as wide as their contents and the last taking
// the rest, rows a line high, hidden until its panel shows it.

#include <QString>

class QAbstractItemModel;
class QTableView;
class QWidget;

namespace trailscope {

QTableView* Row_Table(QAbstractItemModel* model, const QString& name, QWidget* parent);

} // namespace trailscope
