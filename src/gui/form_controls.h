#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Making a form's controls: each gets its designer name, by which the label file addresses it and
// tests find it; the form keeps the typed pointer.
namespace velukons {

template <typename T> T* named(QWidget* parent, const char* name, T* widget) {
    widget->setParent(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

inline QLabel* caption_label(QWidget* parent, const char* name, const QString& text) {
    return named(parent, name, new QLabel(text));
}

inline QLineEdit* text_box(QWidget* parent, const char* name, int max_length = 0) {
    auto* edit = named(parent, name, new QLineEdit);
    if (max_length > 0) {
        edit->setMaxLength(max_length);
    }
    return edit;
}

inline QCheckBox* check_box(QWidget* parent, const char* name, const QString& text) {
    return named(parent, name, new QCheckBox(text));
}

inline QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    return named(parent, name, new QPushButton(text));
}

} // namespace velukons
