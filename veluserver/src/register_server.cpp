/*
 * Registers five names with the automation layer, each with a factory that makes a new object of
 * the same class.
 */
#include "register_server.h"

#include "velu_server_object.h"

namespace veluserver {

void register_veluserver() {
    for (const char* progid :
         {"Velu.Server", "Velu.Server2", "Velu.Server3", "Velu.Server4", "Velu.Server5"}) {
        velukons::register_progid(QLatin1String(progid),
                                  [] { return std::make_unique<VeluServerObject>(); });
    }
}

} // namespace veluserver
