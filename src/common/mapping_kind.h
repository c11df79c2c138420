#pragma once

#include <array>
#include <cstddef>

// The three charts a source's numbers come from and a mapping table maps onto the group's: its
// cost types (accounts), its cost centres and its cost objects.
namespace velukons {

enum class MappingKind { accounts, cost_centres, cost_objects };

inline constexpr std::array<MappingKind, 3> mapping_kinds{
    MappingKind::accounts, MappingKind::cost_centres, MappingKind::cost_objects};

constexpr std::size_t index_of(MappingKind kind) {
    return static_cast<std::size_t>(kind);
}

} // namespace velukons
