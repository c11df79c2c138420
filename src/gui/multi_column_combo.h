#pragma once

#include <QComboBox>

class QStandardItemModel;

namespace velukons {

// A drop-down list whose rows have several columns, of which the first is the list's text. Rows
// are added as one text with the columns joined by the field separator (a tab unless set).
class MultiColumnCombo : public QComboBox {
    Q_OBJECT
public:
    explicit MultiColumnCombo(int columns, QWidget* parent = nullptr);

    void set_column_hidden(int column, bool hidden);

    void add_row(const QString& row);
    void remove_all();
    QString column_text(int row, int column) const;

private:
    QStandardItemModel* model_;
    static constexpr QChar separator_ = u'\t';
};

} // namespace velukons
