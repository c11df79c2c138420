#pragma once

#include "contract/operation.h"

#include <QString>
#include <QtGlobal>
#include <tuple>

// The Mandanten and fiscal years of the cost-accounting server. A dataset fixes its rows at
// creation; row 0 of an info operation reads the record whose key is passed.
namespace velukons::contract {

// A dataset: the rows the server answers, and the filter and order asked for (empty: every
// record, in the server's order).
struct DatasetRequest {
    qint32 rows = 0;
    QString filter;
    QString order;
};

struct GetManCount {
    static QString name() { return QStringLiteral("get_man_count"); }
    qint32 count = 0;
    auto arguments() { return std::tie(count); }
};

struct CreateManDs {
    static QString name() { return QStringLiteral("create_man_ds"); }
    DatasetRequest dataset;
    auto arguments() { return std::tie(dataset.rows, dataset.filter, dataset.order); }
};

struct GetManInfo {
    static QString name() { return QStringLiteral("get_man_info"); }
    qint32 row = 0;
    QString key;
    qint32 number = 0;
    QString description;
    QString second_description;
    QString third_text;
    qint32 origin = 0;
    auto arguments() {
        return std::tie(row, key, number, description, second_description, third_text, origin);
    }
};

struct ReleaseManDs {
    static QString name() { return QStringLiteral("release_man_ds"); }
    auto arguments() { return std::tie(); }
};

struct SetActMan {
    static QString name() { return QStringLiteral("set_act_man"); }
    QString key;
    auto arguments() { return std::tie(key); }
};

// Deletes a Mandant with its fiscal years and bookings.
struct DelMan {
    static QString name() { return QStringLiteral("del_man"); }
    QString key;
    auto arguments() { return std::tie(key); }
};

// Creates a Mandant (mode 1, "new"); the server gives its key back.
struct SetManInfo {
    static QString name() { return QStringLiteral("set_man_info"); }
    qint32 mode = 1;
    QString key;
    QString description;
    QString second_description;
    QString third_text;
    qint32 origin = 0;
    auto arguments() {
        return std::tie(mode, key, description, second_description, third_text, origin);
    }
};

// The fiscal years of the active Mandant.
struct GetByrCount {
    static QString name() { return QStringLiteral("get_byr_count"); }
    qint32 count = 0;
    auto arguments() { return std::tie(count); }
};

struct CreateByrDs {
    static QString name() { return QStringLiteral("create_byr_ds"); }
    DatasetRequest dataset;
    auto arguments() { return std::tie(dataset.rows, dataset.filter, dataset.order); }
};

// Dates are "dd.mm.yyyy"; year is the calendar year the fiscal year begins in.
struct GetByrInfo {
    static QString name() { return QStringLiteral("get_byr_info"); }
    qint32 row = 0;
    QString key;
    qint32 year = 0;
    QString begin;
    QString end;
    qint32 origin = 0;
    auto arguments() { return std::tie(row, key, year, begin, end, origin); }
};

struct ReleaseByrDs {
    static QString name() { return QStringLiteral("release_byr_ds"); }
    auto arguments() { return std::tie(); }
};

struct SetActByr {
    static QString name() { return QStringLiteral("set_act_byr"); }
    QString key;
    auto arguments() { return std::tie(key); }
};

struct DelByr {
    static QString name() { return QStringLiteral("del_byr"); }
    QString key;
    auto arguments() { return std::tie(key); }
};

// Creates a fiscal year of the active Mandant (mode 1, "new"); the server gives its key back.
struct SetByrInfo {
    static QString name() { return QStringLiteral("set_byr_info"); }
    qint32 mode = 1;
    QString key;
    QString begin;
    QString end;
    qint32 origin = 0;
    auto arguments() { return std::tie(mode, key, begin, end, origin); }
};

} // namespace velukons::contract
