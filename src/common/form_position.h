#pragma once

#include <QString>

// Window positions per kind of form, in twips, under "screenpos".
namespace velukons {

struct FormPosition {
    int state = 0; // 2: maximised
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

// The stored position of a form; a missing value takes the default's.
FormPosition load_form_position(const QString& form_name, const FormPosition& defaults);
// Stores state and position, rounding twips to whole numbers.
void save_form_position(const QString& form_name, const FormPosition& position);

} // namespace velukons
