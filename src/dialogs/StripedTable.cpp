#include "dialogs/StripedTable.h"

#include "dialogs/QtText.h"
#include "shell/ReportListRules.h"

#include "platform/StringTable.h"

#include <QAction>
#include <QBrush>
#include <QClipboard>
#include <QColor>
#include <QGuiApplication>
#include <QHeaderView>
#include <QResizeEvent>

#include <set>

namespace {

QColor ToQColor(gdi::ColorRef color) {
    return QColor(gdi::RedOf(color), gdi::GreenOf(color), gdi::BlueOf(color));
}

// A cell that sorts in the lists' own order.
class ListCell : public QTableWidgetItem {
public:
    explicit ListCell(const QString& text) : QTableWidgetItem(text) {}
    bool operator<(const QTableWidgetItem& other) const override {
        return CompareListCells(column(), ToStdString(text()), ToStdString(other.text())) < 0;
    }
};

} // namespace

StripedTable::StripedTable(QWidget* parent) : QTableWidget(parent) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(true);
    verticalHeader()->hide();
    // Compact lines, as a report list shows them.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setStretchLastSection(false);
    SetSortable(false);
    // Stripes follow the position, so they are laid again after every sort.
    connect(model(), &QAbstractItemModel::layoutChanged, this, [this] { Restripe(); });
    // The whole table, not only the current cell as the list's own Ctrl+C would.
    auto* copy = new QAction(ToQString(LoadString(StringId::Copy)), this);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(copy, &QAction::triggered, this, [this] { CopyToClipboard(); });
    addAction(copy);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

QString StripedTable::CopyText() const {
    std::set<int> selected;
    for (const QModelIndex& index : selectionModel()->selectedRows()) {
        selected.insert(index.row());
    }
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> headings;
    for (int column = 0; column < columnCount(); ++column) {
        const QTableWidgetItem* heading = horizontalHeaderItem(column);
        headings.push_back(heading != nullptr ? ToStdString(heading->text()) : std::string());
    }
    rows.push_back(headings);
    for (int row = 0; row < rowCount(); ++row) {
        if (!selected.empty() && selected.count(row) == 0) {
            continue;
        }
        std::vector<std::string> cells;
        for (int column = 0; column < columnCount(); ++column) {
            const QTableWidgetItem* cell = item(row, column);
            cells.push_back(cell != nullptr ? ToStdString(cell->text()) : std::string());
        }
        rows.push_back(cells);
    }
    return ToQString(TabSeparatedText(rows));
}

void StripedTable::CopyToClipboard() const {
    QGuiApplication::clipboard()->setText(m_copyText ? m_copyText() : CopyText());
}

void StripedTable::SetContents(const std::vector<std::string>& headers,
                               const std::vector<std::vector<std::string>>& lines, Qt::Alignment alignment) {
    const bool sorting = isSortingEnabled();
    setSortingEnabled(false);
    clear();
    setColumnCount(static_cast<int>(headers.size()));
    setRowCount(static_cast<int>(lines.size()));
    QStringList labels;
    for (const std::string& header : headers) {
        labels << ToQString(header);
    }
    setHorizontalHeaderLabels(labels);
    for (int column = 0; column < columnCount(); ++column) {
        horizontalHeaderItem(column)->setTextAlignment(alignment);
    }
    for (size_t row = 0; row < lines.size(); ++row) {
        for (size_t column = 0; column < lines[row].size() && column < headers.size(); ++column) {
            auto* cell = new ListCell(ToQString(lines[row][column]));
            cell->setTextAlignment(alignment | Qt::AlignVCenter);
            setItem(static_cast<int>(row), static_cast<int>(column), cell);
        }
    }
    Restripe();
    ApplyWidths();
    setCurrentCell(-1, -1);
    setSortingEnabled(sorting);
}

void StripedTable::SetWidthRule(WidthRule rule) {
    m_widthRule = std::move(rule);
    ApplyWidths();
}

void StripedTable::SetSortable(bool sortable) {
    horizontalHeader()->setSectionsClickable(sortable);
    horizontalHeader()->setSortIndicatorShown(sortable);
    if (sortable) {
        // No order until the first header click.
        horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    }
    setSortingEnabled(sortable);
}

void StripedTable::resizeEvent(QResizeEvent* event) {
    QTableWidget::resizeEvent(event);
    ApplyWidths();
}

void StripedTable::Restripe() {
    for (int row = 0; row < rowCount(); ++row) {
        const StripeColors colors = StripedRowColors(row);
        for (int column = 0; column < columnCount(); ++column) {
            if (QTableWidgetItem* cell = item(row, column)) {
                cell->setForeground(QBrush(ToQColor(colors.text)));
                cell->setBackground(QBrush(ToQColor(colors.background)));
            }
        }
    }
}

void StripedTable::ApplyWidths() {
    if (!m_widthRule) {
        return;
    }
    const std::vector<int32_t> widths = m_widthRule(viewport()->width());
    for (size_t column = 0; column < widths.size() && static_cast<int>(column) < columnCount(); ++column) {
        setColumnWidth(static_cast<int>(column), widths[column]);
    }
}
