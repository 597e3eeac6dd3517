#pragma once

#include <QTableWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// The read-only report list of the measurement and file information dialogs: grid lines, full-row
// selection, rows striped by position, optionally header-click sorting in the lists' own order, and Copy
// (Ctrl+C) of the list as tab-separated text for a spreadsheet.
class StripedTable : public QTableWidget {
    Q_OBJECT
public:
    // Column widths for a given viewport width, applied whenever the table is resized.
    using WidthRule = std::function<std::vector<int32_t>(int32_t)>;

    explicit StripedTable(QWidget* parent = nullptr);

    // Replaces headings and lines; every cell takes `alignment`.
    void SetContents(const std::vector<std::string>& headers,
                     const std::vector<std::vector<std::string>>& lines, Qt::Alignment alignment);
    void SetWidthRule(WidthRule rule);
    // Header clicks sort the lines (the number column as integers, the others ignoring case); off, the
    // headers do not react to clicks.
    void SetSortable(bool sortable);
    // The headings and the selected lines (every line when none is selected), in the order shown, as
    // tab-separated text. Ctrl+C and the context menu's Copy put it on the clipboard.
    QString CopyText() const;
    void CopyToClipboard() const;
    // What Ctrl+C and Copy put on the clipboard instead of CopyText (a list whose selection only chooses
    // what is shown beside it copies every line).
    void SetCopyText(std::function<QString()> text) { m_copyText = std::move(text); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Restripe();
    void ApplyWidths();

    WidthRule m_widthRule;
    std::function<QString()> m_copyText;
};
