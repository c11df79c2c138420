#include "run/source_rules_of.h"

namespace velukons {

std::shared_ptr<const SourceRules> source_rules_of(const GroupRules& rules,
                                                   const QString& mandant_key) {
    const MappingTable* table = rules.table_of(mandant_key);
    const int share = rules.share_of(mandant_key);
    if (!table && share == whole_share && !rules.strict) {
        return nullptr;
    }
    auto source = std::make_shared<SourceRules>();
    source->set_share(share);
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

} // namespace velukons
