#pragma once

// Makes Velu.Server ... Velu.Server5 creatable through the automation layer.
namespace veluserver {

void register_veluserver();

} // namespace veluserver
