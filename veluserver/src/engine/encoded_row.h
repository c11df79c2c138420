#pragma once

#include "engine/database_engine.h"

#include <QByteArrayView>

namespace veluserver {

// A row whose columns the engine hands over as UTF-8 bytes: repeated and known texts are told
// from the bytes where they are plain ASCII, and by decoding them as any row does elsewhere.
class EncodedRow : public ResultRow {
public:
    QString text_or_same(int column, const QString& previous) const override;
    bool holds_text(int column, const QString& text) const override;

protected:
    virtual QByteArrayView utf8(int column) const = 0;
};

} // namespace veluserver
