/*
 * Turns text into dates and numbers and back again, in the spelling of the default locale. Date
 * text takes a quick path for plain numeric dates, then falls back to tokens, which are split into
 * a time and date parts and matched against the locale's field order. Number text is rewritten in
 * C spelling and handed to from_chars, while output is built from decimal digits and then given
 * the locale's separators. The parse functions return an empty optional on bad text, where the to_
 * functions raise an error. Separators and date order come from a per-thread cache that is
 * refreshed when set_default_locale raises a shared counter.
 */
#include "platform/locale_format.h"

#include "platform/clock.h"
#include "platform/run_time_error.h"

#include <QLocale>
#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace velukons {
namespace {

// Serial day 0. Text with a time but no date gets this date, and day_number counts from it, so 1
// January 1900 is day 2.
const QDate day_zero(1899, 12, 30);

// The program's date-times are wall-clock values without a time zone, as the legacy runtime
// kept them; a zone would only cost a look at the system's time-zone file per conversion.
QDateTime wall_clock(const QDate& date, const QTime& time) {
    // UTC has no daylight-saving gaps, so a time such as 02:30 stays valid on the day the clocks
    // change.
    return QDateTime(date, time, Qt::UTC);
}

// ---- dates -------------------------------------------------------------------------------------

struct DateOrder {
    // These defaults stand for whatever the locale's short format does not supply.
    QChar separator = u'.';
    std::array<char, 3> fields{'d', 'm', 'y'};
};

// Reads order and separator off the short date pattern: "dd.MM.yy" gives d, m, y with a dot,
// "M/d/yy" gives m, d, y with a slash.
DateOrder date_order_of(const QLocale& locale) {
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    DateOrder order;
    int next = 0;
    bool separator_found = false;
    for (const QChar c : format) {
        const char field = c == u'd' ? 'd' : c == u'M' ? 'm' : c == u'y' ? 'y' : 0;
        if (field != 0) {
            // A run such as "dd" counts as one field because a letter equal to the last stored one
            // is skipped. The test on next keeps a longer pattern from writing past the array.
            if (next < 3 && (next == 0 || order.fields[next - 1] != field)) {
                order.fields[next++] = field;
            }
        } else if (!separator_found && !c.isLetter() && !c.isSpace()) {
            // The first symbol wins. Spaces do not count, so "d. M. yyyy" yields the dot.
            order.separator = c;
            separator_found = true;
        }
    }
    return order;
}

// What conversions need of the default locale, worked out again only when it changes: every
// booking converts dates and amounts, and a QLocale made for each would ask the system locale
// under a lock every time.
struct LocaleInfo {
    // The counter value these entries were read under; a different current value makes them stale.
    int generation;
    DateOrder date_order;
    QString decimal_point;
    QString group_separator;
};

// Counts changes of the default locale. The caches compare it for equality, so its size has no
// meaning.
std::atomic<int> locale_generation{0};

// French groups digits with a narrow no-break space, which code page 1252 lacks: every file the
// program writes would show "?" for it. The plain no-break space, which it has, stands in.
constexpr QChar narrow_no_break_space(0x202F);
constexpr QChar no_break_space(0x00A0);

// Output and parsing both see the replaced separator, which is why parse_number has a branch of
// its own for the narrow space.
QString group_separator_of(const QLocale& locale) {
    QString separator = locale.groupSeparator();
    separator.replace(narrow_no_break_space, no_break_space);
    return separator;
}

// Each thread fills its own copy, so reading needs no lock. The reference points into that copy,
// and a later call on the same thread may overwrite it after a locale change.
const LocaleInfo& locale_info() {
    thread_local std::optional<LocaleInfo> info;
    // The counter is read before the locale. If a change falls in between, the entry carries the
    // older number and the next call reads the locale again.
    const int generation = locale_generation.load(std::memory_order_acquire);
    if (!info || info->generation != generation) {
        const QLocale current;
        info = LocaleInfo{generation, date_order_of(current), current.decimalPoint(),
                          group_separator_of(current)};
    }
    return *info;
}

} // namespace

// Locale changes must come through here: QLocale::setDefault alone would leave the cached
// separators and date order as they were. The default is set before the counter rises, as the
// reverse order would let a thread store the old locale under the new number and keep it.
void set_default_locale(const QLocale& locale) {
    QLocale::setDefault(locale);
    locale_generation.fetch_add(1, std::memory_order_acq_rel);
}

namespace {

DateOrder locale_date_order() {
    return locale_info().date_order;
}

// "31.12.2009" and the like in the locale's own order: the common case, read without the
// general tokenizer.
std::optional<QDate> plain_numeric_date(const QString& text, const DateOrder& order) {
    // Values are collected by position and given their meaning as day, month or year after the
    // text has passed all checks.
    int values[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int part = 0;
    for (const QChar c : text) {
        if (c.isDigit() && c.unicode() < 128) {
            values[part] = values[part] * 10 + (c.unicode() - u'0');
            // The limit of four digits also keeps the int from overflowing on a long run of
            // digits.
            if (++digits[part] > 4) {
                return std::nullopt;
            }
        } else if (c == order.separator && part < 2 && digits[part] > 0) {
            // A separator needs digits in front of it, so a leading or doubled one ends the quick
            // path.
            ++part;
        } else {
            return std::nullopt;
        }
    }
    // Takes only one or two digits, one or two digits, then four. Anything else, such as
    // "31.12.09" or "2009-12-31", is not refused for good but left to the tokenizer.
    if (part != 2 || digits[2] != 4 || digits[0] > 2 || digits[1] > 2) {
        return std::nullopt;
    }
    int day = 0;
    int month = 0;
    int year = 0;
    for (int i = 0; i < 3; ++i) {
        (order.fields[i] == 'd' ? day : order.fields[i] == 'm' ? month : year) = values[i];
    }
    const QDate date(year, month, day);
    // In a year-first order the last four digits are not the year: "09-12-2009" would put 9 into
    // year, and this test turns it away.
    if (!date.isValid() || year < 100) {
        return std::nullopt;
    }
    return date;
}

enum class TokenKind { number, word, date_separator, time_separator };

// The text matters for numbers and words; for separators the kind decides.
struct Token {
    TokenKind kind;
    QString text;
};

// Splits the text into runs of digits, runs of letters and single separators. Blank text gives an
// empty list, while a character that fits no class makes the whole text invalid.
std::optional<std::vector<Token>> tokenize(const QString& text, QChar date_separator) {
    std::vector<Token> tokens;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        if (c.isDigit()) {
            qsizetype end = i;
            while (end < text.size() && text.at(end).isDigit()) {
                ++end;
            }
            tokens.push_back({TokenKind::number, text.mid(i, end - i)});
            i = end;
        } else if (c.isLetter()) {
            qsizetype end = i;
            while (end < text.size() && text.at(end).isLetter()) {
                ++end;
            }
            tokens.push_back({TokenKind::word, text.mid(i, end - i)});
            // The order of the branches settles the dot: where it is the locale's date separator
            // it is taken here, so "12.30" is a date there and a time elsewhere. Dash and slash
            // separate dates in every locale.
            i = end;
        } else if (c == date_separator || c == u'-' || c == u'/') {
            tokens.push_back({TokenKind::date_separator, c});
            ++i;
        } else if (c == u':' || c == u'.') {
            tokens.push_back({TokenKind::time_separator, c});
            ++i;
        } else if (c.isSpace() || c == u',') {
            // Spaces and commas leave no token, so "Dez 31, 2009" arrives as word, number, number.
            ++i;
        } else {
            return std::nullopt;
        }
    }
    return tokens;
}

// Compares the word with the long, short and standalone short names of the default locale, without
// case; the first month that matches wins.
std::optional<int> month_of_word(const QString& word) {
    const QLocale locale;
    for (int month = 1; month <= 12; ++month) {
        for (const QString& name : {locale.monthName(month, QLocale::LongFormat),
                                    locale.monthName(month, QLocale::ShortFormat),
                                    locale.standaloneMonthName(month, QLocale::ShortFormat)}) {
            QString bare = name;
            // Some locales abbreviate with a dot, as in "Dez.", but the tokenizer's words hold
            // letters only, so the dot has to go before comparing.
            if (bare.endsWith(u'.')) {
                bare.chop(1);
            }
            if (!bare.isEmpty() && bare.compare(word, Qt::CaseInsensitive) == 0) {
                return month;
            }
        }
    }
    return std::nullopt;
}

// Two digits fall into 1930 to 2029: "29" gives 2029 and "30" gives 1930. Longer texts are taken
// literally, and one too large for an int becomes 0, which valid_date refuses.
int full_year(const QString& digits) {
    const int year = digits.toInt();
    if (digits.size() <= 2) {
        return year < 30 ? 2000 + year : 1900 + year;
    }
    return year;
}

// QDate accepts years outside this range, so the limits are checked here.
std::optional<QDate> valid_date(int year, int month, int day) {
    if (year < 100 || year > 9999) {
        return std::nullopt;
    }
    const QDate date(year, month, day);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// One piece of a date: month_word is set for a month name, otherwise digits holds the number. The
// digits stay text because their count tells a year from a day.
struct DatePart {
    std::optional<int> month_word;
    QString digits;
};

// Expects two or three numbers, which date_of_parts makes sure of.
std::optional<QDate> date_of_numbers(const std::vector<QString>& n, const DateOrder& order) {
    if (n.size() == 2) {
        const bool day_first = order.fields[0] == 'd' || order.fields[1] != 'd';
        const int first = n[0].toInt();
        const int second = n[1].toInt();
        const int year = today().year();
        // Two short numbers are tried as day and month of the current year first. "31.12" succeeds
        // here, while "12.45" has no month 45 and goes on to be read as month and year.
        if (n[0].size() <= 2 && n[1].size() <= 2) {
            if (auto date =
                    day_first ? valid_date(year, second, first) : valid_date(year, first, second)) {
                return date;
            }
        }
        // One of the two numbers is a year, and the date becomes the first of the month: "2009/12"
        // and "12/2009" both give 1 December 2009, and "12.45" gives 1 December 1945.
        if (n[0].size() >= 3) {
            return valid_date(full_year(n[0]), second, 1);
        }
        return valid_date(full_year(n[1]), first, 1);
    }
    // Three or more digits in front can only be a year, so year, month, day applies whatever the
    // locale's order.
    if (n[0].size() >= 3) {
        return valid_date(full_year(n[0]), n[1].toInt(), n[2].toInt());
    }
    // The locale's order comes first, so an ambiguous date follows it; the others serve dates it
    // cannot hold. With d, m, y the text "12/31/2009" has no month 31, and m, d, y then finds 31
    // December.
    std::vector<std::array<char, 3>> orders{
        order.fields, {'d', 'm', 'y'}, {'m', 'd', 'y'}, {'y', 'm', 'd'}};
    for (const auto& fields : orders) {
        int day = 0;
        int month = 0;
        int year = 0;
        for (int i = 0; i < 3; ++i) {
            if (fields[i] == 'd') {
                day = n[i].toInt();
            } else if (fields[i] == 'm') {
                month = n[i].toInt();
            } else {
                year = full_year(n[i]);
            }
        }
        if (auto date = valid_date(year, month, day)) {
            return date;
        }
    }
    return std::nullopt;
}

// Collects the numbers in order and the month name wherever it stands, so "31 Dez 2009" and "Dez
// 31 2009" end up the same.
std::optional<QDate> date_of_parts(const std::vector<DatePart>& parts, const DateOrder& order) {
    std::vector<QString> numbers;
    std::optional<int> month;
    for (const DatePart& part : parts) {
        if (part.month_word) {
            if (month) {
                return std::nullopt;
            }
            month = part.month_word;
        } else {
            numbers.push_back(part.digits);
        }
    }
    if (!month) {
        if (numbers.size() < 2 || numbers.size() > 3) {
            return std::nullopt;
        }
        return date_of_numbers(numbers, order);
    }
    if (numbers.size() == 1) {
        const QString& n = numbers[0];
        // A short number beside a month name is a day of the current year if that day exists: "Dez
        // 24" is 24 December, but "Dez 45" falls through to 1 December 1945.
        if (n.size() <= 2) {
            if (auto date = valid_date(today().year(), *month, n.toInt())) {
                return date;
            }
        }
        return valid_date(full_year(n), *month, 1);
    }
    if (numbers.size() == 2) {
        // The first number is the year if it is long or too large for a day, as in "45 Dez 3",
        // which gives 3 December 1945. Otherwise the day leads.
        const bool year_first = numbers[0].size() >= 3 || numbers[0].toInt() > 31;
        const QString& day = year_first ? numbers[1] : numbers[0];
        const QString& year = year_first ? numbers[0] : numbers[1];
        return valid_date(full_year(year), *month, day.toInt());
    }
    // A month name alone, or one with more than two numbers, is no date.
    return std::nullopt;
}

// Numbers and time separators must alternate from begin to the last token, so nothing may follow
// the time, not even a date.
std::optional<QTime> time_of_tokens(const std::vector<Token>& tokens, std::size_t begin) {
    std::vector<int> fields;
    bool expect_number = true;
    for (std::size_t i = begin; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        if (expect_number) {
            if (token.kind != TokenKind::number || token.text.size() > 2) {
                return std::nullopt;
            }
            fields.push_back(token.text.toInt());
        } else if (token.kind != TokenKind::time_separator) {
            return std::nullopt;
        }
        expect_number = !expect_number;
    }
    // Still expecting a number means the text ended in a separator, as in "12:30:". Missing
    // seconds count as 0.
    if (expect_number || fields.size() < 2 || fields.size() > 3) {
        return std::nullopt;
    }
    const QTime time(fields[0], fields[1], fields.size() == 3 ? fields[2] : 0);
    return time.isValid() ? std::optional<QTime>(time) : std::nullopt;
}

// ---- numbers -----------------------------------------------------------------------------------

// The 15 significant digits of |value| and the power of ten of the first one.
struct Digits {
    QString digits;
    int exponent = 0;
};

// For 1234.5 the digits are "123450000000000" and the exponent is 3. Fifteen digits hide the
// binary error: 1.005 is stored slightly too low, yet reads as 1.00500000000000 and so rounds up
// to 1.01.
Digits significant_digits(double value) {
    const QString text = QString::number(std::fabs(value), 'e', 14);
    const qsizetype e = text.indexOf(u'e');
    Digits d;
    d.digits = text.left(e).remove(u'.');
    d.exponent = text.mid(e + 1).toInt();
    return d;
}

// Rounds the decimal digits of |value| half away from zero to `decimals` places and returns the
// integer and fraction digit texts.
std::pair<QString, QString> rounded_digits(double value, int decimals) {
    const Digits d = significant_digits(value);
    // The number of leading digits that survive. For 0.005 with two places the exponent is -3 and
    // keep is 0: no digit stays, but the 5 still rounds up to give 0.01.
    const int keep = d.exponent + 1 + decimals;
    QString digits;
    int point = d.exponent + 1; // digits before the decimal point
    // With keep below 0 even the first digit lies beyond the place that decides rounding, so the
    // result is zero and the padding below supplies its digits.
    if (value == 0.0 || keep < 0) {
        digits = QString();
    } else if (keep >= d.digits.size()) {
        // Places beyond the fifteen known digits are filled with zeros.
        digits = d.digits + QString(keep - d.digits.size(), u'0');
    } else {
        digits = d.digits.left(keep);
        if (d.digits.at(keep) >= u'5') {
            // Carries through trailing nines. 9.995 with two places keeps "999", which turns to
            // "000", gains a leading 1 and moves the point, giving "10" and "00".
            int i = keep - 1;
            while (i >= 0 && digits.at(i) == u'9') {
                digits[i] = u'0';
                --i;
            }
            if (i >= 0) {
                digits[i] = QChar(digits.at(i).unicode() + 1);
            } else {
                digits.prepend(u'1');
                ++point;
            }
        }
    }
    // Pad so that the integer part has at least one digit and the fraction exactly `decimals`.
    while (point <= 0) {
        digits.prepend(u'0');
        ++point;
    }
    while (digits.size() < point + decimals) {
        digits.append(u'0');
    }
    QString integer = digits.left(point);
    while (integer.size() > 1 && integer.front() == u'0') {
        integer.remove(0, 1);
    }
    return {integer, digits.mid(point, decimals)};
}

QString grouped(const QString& integer) {
    const QString& separator = locale_info().group_separator;
    QString result;
    for (qsizetype i = 0; i < integer.size(); ++i) {
        // Counts from the right end: in "1234567" a separator goes in where six and where three
        // digits remain.
        if (i > 0 && (integer.size() - i) % 3 == 0) {
            result += separator;
        }
        result += integer.at(i);
    }
    return result;
}

// 2.5 gives 2 and 3.5 gives 4, unlike rounded_digits, which rounds halves away from zero.
double banker_round(double value) {
    return std::nearbyint(value); // the default rounding mode rounds half to even
}

} // namespace

std::optional<QDateTime> parse_date_time(const QString& text) {
    const DateOrder order = locale_date_order();
    const QString trimmed = text.trimmed();
    if (const auto plain = plain_numeric_date(trimmed, order)) {
        return wall_clock(*plain, QTime(0, 0));
    }
    const auto tokens = tokenize(trimmed, order.separator);
    if (!tokens || tokens->empty()) {
        return std::nullopt;
    }
    // The time starts at the number in front of the first time separator.
    std::size_t time_begin = tokens->size();
    // In "31.12.2009 14:30" the colon is token 6, so the time begins at token 5, the 14. The
    // search starts at 1 because a number must stand in front.
    for (std::size_t i = 1; i < tokens->size(); ++i) {
        if ((*tokens)[i].kind == TokenKind::time_separator &&
            (*tokens)[i - 1].kind == TokenKind::number) {
            time_begin = i - 1;
            break;
        }
    }
    QTime time(0, 0);
    if (time_begin < tokens->size()) {
        const auto parsed = time_of_tokens(*tokens, time_begin);
        if (!parsed) {
            return std::nullopt;
        }
        time = *parsed;
    }
    std::vector<DatePart> parts;
    bool expect_part = true;
    int separators = 0;
    for (std::size_t i = 0; i < time_begin; ++i) {
        const Token& token = (*tokens)[i];
        if (token.kind == TokenKind::date_separator) {
            // Refuses a separator at the start, two in a row, or a third one. Parts may also
            // follow each other without any.
            if (expect_part || ++separators > 2) {
                return std::nullopt;
            }
            expect_part = true;
            continue;
        }
        // A time separator can get here only if no number stands in front of it, since otherwise
        // the time would have begun there.
        if (token.kind == TokenKind::time_separator) {
            return std::nullopt;
        }
        DatePart part;
        if (token.kind == TokenKind::word) {
            part.month_word = month_of_word(token.text);
            // A word that is no month name makes the whole text invalid instead of being skipped.
            if (!part.month_word) {
                return std::nullopt;
            }
        } else {
            part.digits = token.text;
        }
        parts.push_back(part);
        expect_part = false;
    }
    if (expect_part && separators > 0) {
        return std::nullopt; // a separator at the end
    }
    // Without date parts a time must have been read, since lone separators were refused above:
    // "14:30" becomes 30 December 1899, 14:30.
    if (parts.empty()) {
        return wall_clock(day_zero, time);
    }
    const auto date = date_of_parts(parts, order);
    if (!date) {
        return std::nullopt;
    }
    return wall_clock(*date, time);
}

// A time alone also counts as a date here, because parse_date_time accepts it.
bool is_date(const QString& text) {
    return parse_date_time(text).has_value();
}

// Drops the time of day; text with a time alone gives day zero. The access below relies on
// raise_error not returning.
QDate to_date(const QString& text) {
    const auto parsed = parse_date_time(text);
    if (!parsed) {
        raise_error(error_number::type_mismatch);
    }
    return parsed->date();
}

// Walks the pattern in runs of one repeated letter, without regard to case; the length of the run
// picks the form, from the bare number to the full name.
QString format_date_time(const QDateTime& value, const QString& pattern) {
    const QLocale locale;
    const QDate date = value.date();
    const QTime time = value.time();
    QString out;
    bool after_hour = false;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i).toLower();
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern.at(i + run).toLower() == c) {
            ++run;
        }
        auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
        if (c == u'd') {
            // Longer runs are cut at four, and the remaining letters start a new run.
            run = std::min<qsizetype>(run, 4);
            out += run == 1   ? QString::number(date.day())
                   : run == 2 ? two(date.day())
                   : run == 3 ? locale.dayName(date.dayOfWeek(), QLocale::ShortFormat)
                              : locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
        } else if (c == u'm') {
            run = std::min<qsizetype>(run, 4);
            // One or two m mean minutes if the last letter was h, otherwise the month: "dd.mm.yyyy
            // hh:mm" gives "31.12.2009 14:05". Three or more name the month even after an hour.
            if (after_hour && run <= 2) {
                out += run == 1 ? QString::number(time.minute()) : two(time.minute());
            } else {
                out += run == 1   ? QString::number(date.month())
                       : run == 2 ? two(date.month())
                       : run == 3 ? locale.standaloneMonthName(date.month(), QLocale::ShortFormat)
                                  : locale.standaloneMonthName(date.month(), QLocale::LongFormat);
            }
        } else if (c == u'y') {
            run = run >= 4 ? 4 : 2;
            out += run == 4 ? QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'))
                            : two(date.year() % 100);
        } else if (c == u'h') {
            run = std::min<qsizetype>(run, 2);
            out += run == 1 ? QString::number(time.hour()) : two(time.hour());
        } else if (c == u'n') {
            run = std::min<qsizetype>(run, 2);
            out += run == 1 ? QString::number(time.minute()) : two(time.minute());
        } else if (c == u's') {
            run = std::min<qsizetype>(run, 2);
            out += run == 1 ? QString::number(time.second()) : two(time.second());
        } else if (c == u'/') {
            // A slash stands for the locale's date separator, one for each slash.
            run = 1;
            out += locale_date_order().separator;
        } else {
            // Other characters are copied one at a time from the pattern itself, which keeps their
            // case.
            run = 1;
            out += pattern.at(i);
        }
        // Symbols leave the flag alone, so the colon in "hh:mm" does not break the link between
        // hour and minutes; any other letter does.
        if (c.isLetter()) {
            after_hour = c == u'h';
        }
        i += run;
    }
    return out;
}

QString format_date(const QDate& value, const QString& pattern) {
    return format_date_time(wall_clock(value, QTime(0, 0)), pattern);
}

// Months are rounded half to even first, so 0.5 adds none and 1.5 adds two. QDate moves a day the
// target month lacks to its last day: 31 January plus one month is the end of February.
QDate add_months(const QDate& date, double months) {
    const QDate result = date.addMonths(static_cast<int>(banker_round(months)));
    if (!result.isValid() || result.year() < 100) {
        raise_error(error_number::invalid_procedure_call);
    }
    return result;
}

// Dates before day zero give negative numbers.
qint32 day_number(const QDate& date) {
    return static_cast<qint32>(day_zero.daysTo(date));
}

// In a German locale "-1.234,50" becomes "-1234.50" before conversion.
std::optional<double> parse_number(QStringView text) {
    const QString& decimal = locale_info().decimal_point;
    const QString& group = locale_info().group_separator;
    const QStringView trimmed = text.trimmed();
    // The number in the C locale's spelling, built in place: every amount of a run passes here.
    std::string plain;
    plain.reserve(static_cast<std::size_t>(trimmed.size()));
    qsizetype i = 0;
    if (i < trimmed.size() && (trimmed.at(i) == u'-' || trimmed.at(i) == u'+')) {
        // A plus is skipped without being copied, because from_chars does not accept one.
        if (trimmed.at(i) == u'-') {
            plain += '-';
        }
        ++i;
    }
    while (i < trimmed.size() && trimmed.at(i).isSpace()) {
        ++i;
    }
    bool digit_seen = false;
    bool point_seen = false;
    for (; i < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i);
        if (c >= u'0' && c <= u'9') {
            plain += static_cast<char>(c.unicode());
            digit_seen = true;
        } else if (c.isDigit()) {
            return std::nullopt; // a digit of another script is no number here
        } else if (trimmed.mid(i).startsWith(decimal) && !point_seen) {
            plain += '.';
            point_seen = true;
            // Less one, as the loop's own step passes the last character of the separator.
            i += decimal.size() - 1;
        } else if (digit_seen && !point_seen && trimmed.mid(i).startsWith(group)) {
            // Group separators are dropped in the integer part after the first digit. Their
            // spacing is not checked, so a German "1.23,4" reads as 123.4.
            i += group.size() - 1;
        } else if (digit_seen && !point_seen && c == narrow_no_break_space &&
                   group == no_break_space) {
            continue; // typed or pasted as the locale spells it
        } else if ((c == u'e' || c == u'E') && digit_seen) {
            plain += 'e';
            // The exponent's own sign: from_chars takes a minus only.
            if (i + 1 < trimmed.size() && trimmed.at(i + 1) == u'+') {
                ++i;
            }
            for (++i; i < trimmed.size(); ++i) {
                const QChar e = trimmed.at(i);
                // The narrowing to char below would turn a character outside ASCII into a
                // different one.
                if (e.unicode() > 127) {
                    return std::nullopt;
                }
                // The rest is copied unchecked; from_chars judges it at the end.
                plain += static_cast<char>(e.unicode());
            }
            break;
        } else {
            return std::nullopt;
        }
    }
    if (!digit_seen) {
        return std::nullopt;
    }
    double value = 0;
    const char* const last = plain.data() + plain.size();
    const auto [stop, error] = std::from_chars(plain.data(), last, value);
    // The whole text must be used up: "1E" leaves its e behind and fails. A value outside the
    // range of a double, such as "1E999", fails through the error code.
    if (error != std::errc() || stop != last) {
        return std::nullopt;
    }
    return value;
}

double to_double(QStringView text) {
    const auto value = parse_number(text);
    if (!value) {
        raise_error(error_number::type_mismatch);
    }
    return *value;
}

namespace {

// Cents without trailing zeros of the fraction: 123450 -> "1234,5".
QString cents_to_text(long long cents) {
    // The sign is removed in unsigned arithmetic, since negating the smallest long long would
    // overflow.
    const unsigned long long whole = cents < 0 ? 0ULL - static_cast<unsigned long long>(cents)
                                               : static_cast<unsigned long long>(cents);
    std::array<char, 32> digits{};
    char* end = digits.data();
    if (cents < 0) {
        *end++ = '-';
    }
    end = std::to_chars(end, digits.data() + digits.size(), whole / 100).ptr;
    QString text = QString::fromLatin1(digits.data(), end - digits.data());
    if (const unsigned long long fraction = whole % 100; fraction != 0) {
        text += locale_info().decimal_point;
        // The tens digit is written even when it is 0, so 123405 gives "1234,05"; a final zero is
        // left out below.
        text += QChar(u'0' + static_cast<char16_t>(fraction / 10));
        if (fraction % 10 != 0) {
            text += QChar(u'0' + static_cast<char16_t>(fraction % 10));
        }
    }
    return text;
}

} // namespace

QString number_to_text(double value) {
    // Negative zero compares equal too and so loses its sign.
    if (value == 0.0) {
        return QStringLiteral("0");
    }
    // Fifteen significant digits as "%.15g" writes them; every BAB amount passes through here.
    // Most are whole cents: the double nearest a decimal of at most 15 digits is written as that
    // decimal, so the cents are written as the integer they are.
    if (const double cents = std::round(value * 100);
        std::abs(cents) < 1e15 && cents / 100 == value) {
        // Dividing back and comparing proves that the value is the double nearest to these cents.
        // 0.1 + 0.2 fails this test, as 30 / 100 is a different double, and takes the general
        // path, which gives "0,3".
        return cents_to_text(static_cast<long long>(cents));
    }
    std::array<char, 32> digits{};
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), value,
                                       std::chars_format::general, 15);
    QString text = QString::fromLatin1(digits.data(), written.ptr - digits.data());
    if (const qsizetype e = text.indexOf(u'e'); e >= 0) {
        // The legacy form: "1,5E+20", "1E-05".
        const int exponent = QStringView(text).mid(e + 1).toInt();
        // The exponent has at least two digits and carries its sign in either direction.
        text = text.left(e) + (exponent < 0 ? QStringLiteral("E-") : QStringLiteral("E+")) +
               QStringLiteral("%1").arg(std::abs(exponent), 2, 10, QLatin1Char('0'));
    }
    return text.replace(u'.', locale_info().decimal_point);
}

QString format_amount(double value) {
    return format_number(value, QStringLiteral("#,##0.00"));
}

// Only the counts of 0 and # and the presence of a comma matter: "#,##0.00" means grouping, at
// least one integer digit and exactly two decimals. Other characters in the pattern are not
// output.
QString format_number(double value, const QString& pattern) {
    const qsizetype point = pattern.indexOf(u'.');
    const QString integer_pattern = point < 0 ? pattern : pattern.left(point);
    const QString fraction_pattern = point < 0 ? QString() : pattern.mid(point + 1);
    const int required_decimals = static_cast<int>(fraction_pattern.count(u'0'));
    const int decimals = required_decimals + static_cast<int>(fraction_pattern.count(u'#'));
    const int minimum_integer_digits = static_cast<int>(integer_pattern.count(u'0'));

    auto [integer, fraction] = rounded_digits(value, decimals);
    // Places marked # vanish when they are zero: 1.5 with "0.0#" is rounded to "50" and shortened
    // to "5".
    while (fraction.size() > required_decimals && fraction.endsWith(u'0')) {
        fraction.chop(1);
    }
    // Without a 0 before the point, 0.5 has no integer digit: "#.00" gives ",50" in a German
    // locale.
    if (integer == u'0' && minimum_integer_digits == 0) {
        integer.clear();
    }
    while (integer.size() < minimum_integer_digits) {
        integer.prepend(u'0');
    }
    // Grouping comes after the padding, so filled-in zeros are grouped as well.
    if (integer_pattern.contains(u',')) {
        integer = grouped(integer);
    }
    QString text = integer;
    if (!fraction.isEmpty()) {
        text += QLocale().decimalPoint() + fraction;
    }
    // The sign depends on the rounded text: -0.001 with "0.00" shows as zero and must not carry a
    // minus.
    const bool is_zero =
        std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'1' && c <= u'9'; });
    if (value < 0 && !is_zero) {
        text.prepend(u'-');
    }
    return text;
}

qint16 to_int16(double value) {
    // The limits follow from rounding half to even: -32768.5 becomes -32768 and fits, while
    // 32767.5 would become 32768. NaN passes both comparisons and needs its own test. All this
    // comes before the cast, which is undefined for values out of range.
    if (std::isnan(value) || value < -32768.5 || value >= 32767.5) {
        raise_error(error_number::overflow);
    }
    return static_cast<qint16>(banker_round(value));
}

qint32 to_int32(double value) {
    // The same limits for 32 bits; a double holds these halves exactly, so the comparisons are
    // precise.
    if (std::isnan(value) || value < -2147483648.5 || value >= 2147483647.5) {
        raise_error(error_number::overflow);
    }
    return static_cast<qint32>(banker_round(value));
}

} // namespace velukons
