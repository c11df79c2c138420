#include "run/source_rules_of.h"

#include <QCryptographicHash>
#include <algorithm>

namespace velukons {

std::shared_ptr<const SourceRules> source_rules_of(const GroupRules& rules,
                                                   const QString& mandant_key) {
    if (!rules.applies_to(mandant_key)) {
        return nullptr;
    }
    const MappingTable* table = rules.table_of(mandant_key);
    auto source = std::make_shared<SourceRules>();
    source->set_share(rules.share_of(mandant_key));
    source->set_strict(rules.strict);
    if (table) {
        for (const MappingKind kind : mapping_kinds) {
            for (const MappingEntry& entry : table->of(kind)) {
                source->add(kind, entry.source_number, {entry.group_number, entry.description});
            }
        }
    }
    return source;
}

QString source_rules_fingerprint(const GroupRules& rules, const QString& mandant_key) {
    if (!rules.applies_to(mandant_key)) {
        return {};
    }
    // The entries in the order of their numbers: the same table in another order is the same.
    QStringList parts{share_text(rules.share_of(mandant_key)),
                      rules.strict ? QStringLiteral("strict") : QStringLiteral("lenient")};
    if (const MappingTable* table = rules.table_of(mandant_key)) {
        for (const MappingKind kind : mapping_kinds) {
            QStringList entries;
            for (const MappingEntry& e : table->of(kind)) {
                entries << e.source_number + u'\t' + e.group_number + u'\t' + e.description;
            }
            entries.sort();
            parts << QString::number(entries.size()) << entries;
        }
    }
    return QString::fromLatin1(
        QCryptographicHash::hash(parts.join(u'\n').toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace velukons
