#include "register_server.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

namespace {

void print_usage() {
    std::fputs("usage: velukons-cli --version\n", stderr);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    veluserver::register_veluserver();
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments == QStringList{QStringLiteral("--version")}) {
        std::printf("velukons %d.%d.%d\n", VELUKONS_VERSION_MAJOR, VELUKONS_VERSION_MINOR,
                    VELUKONS_VERSION_PATCH);
        return 0;
    }
    print_usage();
    return 2;
}
