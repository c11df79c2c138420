#pragma once

#include "set/consolidation_set.h"

#include <QStyledItemDelegate>
#include <utility>
#include <vector>

namespace velukons {

// A grid cell that holds a source Mandant's key, shown as the source's text and chosen from a
// list of the set's sources by it. A key typed that is no source's stays as typed and shows so.
class SourceKeyDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit SourceKeyDelegate(QObject* parent);

    // The sources the list offers from now on.
    void offer(const std::vector<SourceMandant>& sources);

    QString displayText(const QVariant& value, const QLocale& locale) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

private:
    // Key and text of each source that has a key.
    std::vector<std::pair<QString, QString>> sources_;
};

} // namespace velukons
