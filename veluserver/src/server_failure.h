#pragma once

#include <QString>
#include <QtGlobal>
#include <exception>
#include <string>

namespace veluserver {

// A refused operation: the code it answers and the two texts get_last_error gives for it.
struct ServerFailure : std::exception {
    ServerFailure(qint16 answered, QString told, QString explained = {})
        : code(answered), message(std::move(told)), detail(std::move(explained)),
          what_(QStringLiteral("%1 (%2) %3").arg(message).arg(code).arg(detail).toStdString()) {}

    const char* what() const noexcept override { return what_.c_str(); }

    qint16 code;
    QString message;
    QString detail;

private:
    std::string what_;
};

} // namespace veluserver
