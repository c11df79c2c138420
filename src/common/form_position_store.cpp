/*
 * Reads and writes a form's position as five separate settings, each named by the form and a
 * suffix. Loading and saving must use the same suffixes, or a stored value is not found again.
 */
#include "common/form_position.h"
#include "common/settings_store.h"
#include "platform/locale_format.h"

namespace velukons {
namespace {

double stored_number(const QString& form_name, const char* suffix, double default_value) {
    QString value;
    // The default serves twice: for a setting that is missing, and below for a stored text that is
    // not a number.
    const QString text = reg_get_value(RegistryRoot::current_user, screenpos_key,
                                       form_name + QLatin1String(suffix), value, default_value);
    return parse_number(text).value_or(default_value);
}

} // namespace

FormPosition load_form_position(const QString& form_name, const FormPosition& defaults) {
    FormPosition position;
    // The state falls back to 0 and not to defaults.state, so a form without a stored state does
    // not open maximised.
    position.state = static_cast<int>(stored_number(form_name, ".state", 0));
    position.left = stored_number(form_name, ".Left", defaults.left);
    position.top = stored_number(form_name, ".Top", defaults.top);
    position.width = stored_number(form_name, ".Width", defaults.width);
    position.height = stored_number(form_name, ".Height", defaults.height);
    return position;
}

void save_form_position(const QString& form_name, const FormPosition& position) {
    const auto store = [&](const char* suffix, double value) {
        remember_setting(RegistryRoot::current_user, screenpos_key,
                         form_name + QLatin1String(suffix), value);
    };
    store(".state", position.state);
    store(".Left", position.left);
    store(".Top", position.top);
    store(".Width", position.width);
    store(".Height", position.height);
}

} // namespace velukons
