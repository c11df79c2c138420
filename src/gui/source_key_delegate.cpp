/*
 * Lets a grid cell hold a key while the user reads and picks a text. offer() fills the key and
 * text pairs that display and new editors look up. An edit runs through createEditor,
 * setEditorData and setModelData, which turns the text back into a key.
 */
#include "gui/source_key_delegate.h"

#include <QComboBox>
#include <algorithm>

namespace velukons {

SourceKeyDelegate::SourceKeyDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void SourceKeyDelegate::offer(const std::vector<SourceMandant>& sources) {
    sources_.clear();
    for (const SourceMandant& source : sources) {
        // A source without a key is left out, so an empty cell matches none.
        if (!source.mandant_key.isEmpty()) {
            sources_.emplace_back(source.mandant_key, source.mandant_text);
        }
    }
}

QString SourceKeyDelegate::displayText(const QVariant& value, const QLocale& locale) const {
    const QString key = value.toString().trimmed();
    const auto source = std::find_if(sources_.begin(), sources_.end(),
                                     [&key](const auto& offered) { return offered.first == key; });
    return source != sources_.end() ? source->second
                                    : QStyledItemDelegate::displayText(value, locale);
}

QWidget* SourceKeyDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                         const QModelIndex&) const {
    auto* list = new QComboBox(parent);
    list->setEditable(true);
    list->setInsertPolicy(QComboBox::NoInsert);
    for (const auto& [key, text] : sources_) {
        list->addItem(text, key);
    }
    return list;
}

void SourceKeyDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* list = static_cast<QComboBox*>(editor);
    const QString key = index.data(Qt::EditRole).toString();
    const int row = key.isEmpty() ? -1 : list->findData(key);
    list->setCurrentIndex(row);
    // Selecting row -1 empties the edit field, so an unknown key is put in afterwards to stay
    // visible.
    if (row < 0) {
        list->setEditText(key);
    }
}

void SourceKeyDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                     const QModelIndex& index) const {
    const auto* list = static_cast<QComboBox*>(editor);
    const QString typed = list->currentText().trimmed();
    // The text decides, not the current row, which typing need not move; text that matches no item
    // is stored as the key itself.
    const int row = list->findText(typed);
    model->setData(index, row >= 0 ? list->itemData(row).toString() : typed, Qt::EditRole);
}

} // namespace velukons
