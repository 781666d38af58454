/*
 * Builds a read-only table view over a model the caller provides; the parent owns the view, and
 * the caller shows it when there is something to read.
 */
#include "Row_Table.h"

#include <QHeaderView>
#include <QTableView>

namespace trailscope {

QTableView* Row_Table(QAbstractItemModel* model, const QString& name, QWidget* parent) {
    auto* table = new QTableView(parent);
    table->setObjectName(name);
    table->setModel(model);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
    // Follows the table's own font: a height of 16 pixels gives rows of 22.
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    table->hide();
    return table;
}

} // namespace trailscope
