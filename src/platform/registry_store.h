#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>
#include <variant>

// The program's key-value store in place of the Windows registry: one INI file per root in the
// folder named by VELUKONS_REGISTRY_DIR (default: the user's config folder "velukons"). Keys keep
// their registry paths ("Software\quiro\velukons\Basedata"); values are texts or 32-bit numbers.
namespace velukons {

enum class RegistryRoot { current_user, local_machine };

using RegistryValue = std::variant<QString, qint32>;

QString registry_folder();

// Creates the key; true only when it did not exist before.
bool registry_create_key(RegistryRoot root, const QString& key);

// nullopt when the key or the value is missing.
std::optional<RegistryValue> registry_read(RegistryRoot root, const QString& key,
                                           const QString& name);

// Writes into an existing key; false when the key does not exist or the store cannot be written.
[[nodiscard]] bool registry_write(RegistryRoot root, const QString& key, const QString& name,
                                  const RegistryValue& value);

} // namespace velukons
