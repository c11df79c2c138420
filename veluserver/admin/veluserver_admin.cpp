// veluserver-admin: creates, fills and inspects the stand-in server's databases.
#include "demo_data.h"
#include "platform/command_line.h"
#include "platform/locale_format.h"
#include "profiles.h"
#include "server_failure.h"
#include "store.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QSqlQuery>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <termios.h>
#include <unistd.h>

using namespace veluserver;
using velukons::Command;
using velukons::CommandArgument;
using velukons::CommandOption;
using velukons::exit_usage;

namespace {

// Thrown by the helpers below for mistakes in the arguments; AdminCommand::execute catches it,
// adds a hint to --help and ends with exit_usage.
struct UsageError {
    QString message;
};

// Returns the exit code 1, so that a command can report and end in one statement.
int fail(const QString& message) {
    std::fprintf(stderr, "veluserver-admin: %s\n", qUtf8Printable(message));
    return 1;
}

// A leading @ selects a profile by name, ignoring case; anything else is a file path, made
// absolute. A missing profile file counts as an empty list and ends in the same error as an
// unknown name. An SQLite file whose own name starts with @ can still be reached as ./@name.
ConnectionSpec connection_of(const QString& db) {
    if (db.startsWith(u'@')) {
        const auto profiles = read_profiles();
        for (const Profile& profile : profiles.value_or(std::vector<Profile>{})) {
            if (profile.name.compare(db.mid(1), Qt::CaseInsensitive) == 0) {
                return profile.connection;
            }
        }
        throw UsageError{
            QStringLiteral("no profile named %1 in %2").arg(db.mid(1), profile_file_path())};
    }
    ConnectionSpec connection;
    connection.path = QFileInfo(db).absoluteFilePath();
    return connection;
}

// Reads one line as the password. On a terminal it prompts and switches the echo off while typing;
// piped input is read without either. The prompt goes to standard error, which keeps it out of
// redirected output. End of input gives an empty text, which the caller has to handle.
QString read_password() {
    const bool terminal = isatty(STDIN_FILENO) != 0;
    termios saved{};
    if (terminal) {
        std::fputs("Password: ", stderr);
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (terminal) {
        // Puts the saved settings back, or the shell would stay without echo after the program
        // ends. The line break is written because the user's own was not echoed.
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::fputs("\n", stderr);
    }
    return QString::fromStdString(line);
}

// Quotes a value only if it holds a comma, a quotation mark or a line break. Inner quotation marks
// are doubled, so a"b becomes "a""b".
QString csv_field(const QString& value) {
    const bool plain = std::none_of(value.cbegin(), value.cend(), [](QChar c) {
        return c == u',' || c == u'"' || c == u'\r' || c == u'\n';
    });
    if (plain) {
        return value;
    }
    QString quoted = value;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// The pattern is fixed, so 31 March 2026 reads 31.03.2026 whatever locale is set.
QString shown(const QString& stored_iso) {
    return velukons::format_date(date_of_stored(stored_iso), QStringLiteral("dd.mm.yyyy"));
}

int list_mandants(ServerDatabase& db) {
    QTextStream out(stdout);
    // The left join keeps a Mandant that has no fiscal year: it gets one line with the last three
    // columns blank. A Mandant with two years takes two lines, the earlier year first.
    QSqlQuery& mandants = db.run(QStringLiteral(
        "SELECT m.id, m.number, m.name1, m.name2, f.id, f.begin_date, f.end_date FROM mandants m "
        "LEFT JOIN fiscal_years f ON f.mandant_id = m.id ORDER BY m.number, m.id, f.begin_date"));
    out << "key\tnumber\tname\tname 2\tfiscal year key\tbegin\tend\n";
    // Dates are tested for null before they are formatted, since the join leaves them null where
    // there is no fiscal year.
    while (mandants.next()) {
        out << mandants.value(0).toString() << '\t' << mandants.value(1).toString() << '\t'
            << mandants.value(2).toString() << '\t' << mandants.value(3).toString() << '\t'
            << mandants.value(4).toString() << '\t'
            << (mandants.value(5).isNull() ? QString() : shown(mandants.value(5).toString()))
            << '\t'
            << (mandants.value(6).isNull() ? QString() : shown(mandants.value(6).toString()))
            << '\n';
    }
    // The query is held by reference and belongs to the database object, so its result is released
    // here instead of by a destructor.
    mandants.finish();
    return 0;
}

int list_bookings(ServerDatabase& db, const QString& mandant_key) {
    bool ok = false;
    // A key that is no number and a number without a Mandant get the same message; the database is
    // asked only if the conversion worked. Output that stops after the header therefore means a
    // Mandant without bookings.
    const qint64 mandant = mandant_key.toLongLong(&ok);
    if (!ok ||
        !db.scalar(QStringLiteral("SELECT id FROM mandants WHERE id = ?"), {mandant}).isValid()) {
        return fail(QStringLiteral("no Mandant has the key %1").arg(mandant_key));
    }
    QTextStream out(stdout);
    out << "key,key2,marker,voucher,booking_date,value_date,text,text2,amount,account,"
           "cost_centre,cost_object,n13,t14,t15,side,n17,kind,origin\n";
    QSqlQuery& bookings = db.run(
        QStringLiteral("SELECT id, marker, voucher, booking_date, value_date, text1, text2, "
                       "amount, account, cost_centre, cost_object, n13, t14, t15, side, n17, "
                       "kind, origin FROM bookings WHERE mandant_id = ? ORDER BY id"),
        {mandant});
    while (bookings.next()) {
        const QString key = bookings.value(0).toString();
        // The order must match the header line. The id fills both key and key2, so 18 selected
        // columns become 19 fields and each later column moves one place to the right. The amount
        // goes through QString::number, which writes a decimal point even under the German default
        // locale; a comma there would force the field into quotes. It has up to 15 significant
        // digits and no trailing zeros, so 1234.50 appears as 1234.5.
        const QStringList fields{
            key,
            key,
            bookings.value(1).toString(),
            bookings.value(2).toString(),
            shown(bookings.value(3).toString()),
            shown(bookings.value(4).toString()),
            bookings.value(5).toString(),
            bookings.value(6).toString(),
            QString::number(bookings.value(7).toDouble(), 'g', 15),
            bookings.value(8).toString(),
            bookings.value(9).toString(),
            bookings.value(10).toString(),
            bookings.value(11).toString(),
            bookings.value(12).toString(),
            bookings.value(13).toString(),
            bookings.value(14).toString(),
            bookings.value(15).toString(),
            bookings.value(16).toString(),
            bookings.value(17).toString(),
        };
        QStringList quoted;
        for (const QString& field : fields) {
            quoted << csv_field(field);
        }
        out << quoted.join(u',') << '\n';
    }
    bookings.finish();
    return 0;
}

// Tells a missing profile file from an empty one: the first names the default database the server
// falls back to, the second prints nothing.
int list_profiles() {
    const auto profiles = read_profiles();
    QTextStream out(stdout);
    if (!profiles) {
        out << "no profile file (" << profile_file_path() << "): the server uses "
            << default_database_path() << "\n";
        return 0;
    }
    for (const Profile& p : *profiles) {
        const ConnectionSpec& c = p.connection;
        // Database and user are filled in by a single arg call, so a percent sign with a digit in
        // the database name is not taken for a place marker.
        out << p.name << '\t'
            << (c.engine == ConnectionSpec::Engine::sqlite
                    ? QStringLiteral("sqlite\t") + c.path
                    : QStringLiteral("postgresql\t%1:%2/%3 (%4)")
                          .arg(c.host)
                          .arg(c.port)
                          .arg(c.database, c.user))
            << '\n';
    }
    return 0;
}

// Refuses 0, negative numbers, text such as 2x and values too large for an int. The argument what
// names the option in the message.
int positive_number(const QString& text, const char* what) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 1) {
        throw UsageError{QStringLiteral("%1 must be a whole number of at least 1: %2")
                             .arg(QLatin1String(what), text)};
    }
    return value;
}

// Has to stand before database_option, which uses it in its own initializer: objects at this level
// are initialized in the order they are written.
const QString database_help =
    QStringLiteral("an SQLite database's path, or @NAME for a profile of the profile file");

// The default named in the help text is not applied here; DemoCommand supplies the 1 when the
// option is absent.
const CommandOption scale_option{QStringLiteral("scale"),
                                 QStringLiteral("the size of the group, 1 or more (default 1)"),
                                 CommandOption::Value::number, QStringLiteral("N")};
const CommandOption database_option{
    QStringLiteral("db"),
    database_help + QStringLiteral(" (default: the default database, $VELUSERVER_DB)"),
    CommandOption::Value::file, QStringLiteral("DB")};

CommandArgument database_argument() {
    return {QStringLiteral("DB"), database_help};
}

// A command whose usage mistakes and server refusals end it with one line on standard error.
class AdminCommand : public Command {
public:
    // Final, so that each command supplies only run and shares this handling. Exceptions of other
    // types pass through to the caller.
    int execute(const QCommandLineParser& parser) final {
        try {
            return run(parser.positionalArguments(), parser);
        } catch (const UsageError& error) {
            std::fprintf(stderr, "veluserver-admin: %s (see --help)\n",
                         qUtf8Printable(error.message));
            return exit_usage;
        } catch (const ServerFailure& failure) {
            // The detail is optional; the colon appears only together with it.
            return fail(failure.detail.isEmpty()
                            ? failure.message
                            : failure.message + QStringLiteral(": ") + failure.detail);
        }
    }

protected:
    virtual int run(const QStringList& arguments, const QCommandLineParser& parser) = 0;
};

class InitCommand final : public AdminCommand {
public:
    QString name() const override { return QStringLiteral("init"); }
    QString summary() const override {
        return QStringLiteral("create an empty database with its schema");
    }
    std::vector<CommandArgument> arguments() const override { return {database_argument()}; }

protected:
    int run(const QStringList& arguments, const QCommandLineParser&) override {
        // Opening the database is the whole work: the constructor creates the schema, and the
        // object is not used further.
        ServerDatabase db(connection_of(arguments[0]));
        std::printf("database ready: %s\n", qUtf8Printable(arguments[0]));
        return 0;
    }
};

class DemoCommand final : public AdminCommand {
public:
    QString name() const override { return QStringLiteral("demo"); }
    QString summary() const override {
        return QStringLiteral("create a consolidation-ready demo group");
    }
    std::vector<CommandArgument> arguments() const override { return {database_argument()}; }
    std::vector<CommandOption> options() const override { return {scale_option}; }

protected:
    // The scale is checked before the database is opened, so a wrong --scale ends the command
    // without creating a file.
    int run(const QStringList& arguments, const QCommandLineParser& parser) override {
        const int scale = scale_option.is_set(parser)
                              ? positive_number(scale_option.value_in(parser), "--scale")
                              : 1;
        ServerDatabase db(connection_of(arguments[0]));
        const DemoSummary summary = create_demo_group(db, scale);
        std::printf("demo group created: %lld Mandanten, %d BAB lines\n",
                    static_cast<long long>(summary.mandant_keys.size()), summary.bab_lines);
        return 0;
    }
};

// Settles name, connection and password before it opens the database, so a mistake in any of them
// leaves the database untouched. An unknown profile is also reported before the user is asked for
// a password.
class UserCommand final : public AdminCommand {
public:
    QString name() const override { return QStringLiteral("user"); }
    QString summary() const override {
        return QStringLiteral("add a user or change its password; the password is read from "
                              "standard input");
    }
    std::vector<CommandArgument> arguments() const override {
        // The first argument is the fixed word add, so the name is found at index 1.
        return {{QStringLiteral("add"), QStringLiteral("add or change"), false, true},
                {QStringLiteral("NAME"), QStringLiteral("the user's name")}};
    }
    std::vector<CommandOption> options() const override { return {database_option}; }

protected:
    int run(const QStringList& arguments, const QCommandLineParser& parser) override {
        // Blanks around the name are dropped before it is stored, in line with a login that
        // ignores them; a name of blanks alone is refused.
        const QString name = arguments[1].trimmed();
        if (name.isEmpty()) {
            throw UsageError{QStringLiteral("the user name is empty")};
        }
        // Without --db the user goes into the default database, not into a profile.
        ConnectionSpec connection;
        connection.path = default_database_path();
        if (database_option.is_set(parser)) {
            connection = connection_of(database_option.value_in(parser));
        }
        const QString password = read_password();
        if (password.isEmpty()) {
            return fail(QStringLiteral("no password given on standard input"));
        }
        ServerDatabase db(connection);
        set_user(db, name, password);
        // Flushed before the message, so that "saved" is printed only after the write went through
        // without an exception.
        db.flush();
        std::printf("user %s saved\n", qUtf8Printable(name));
        return 0;
    }
};

class MandantsCommand final : public AdminCommand {
public:
    QString name() const override { return QStringLiteral("mandants"); }
    QString summary() const override {
        return QStringLiteral("list the Mandanten and their fiscal years");
    }
    std::vector<CommandArgument> arguments() const override { return {database_argument()}; }

protected:
    int run(const QStringList& arguments, const QCommandLineParser&) override {
        // Listing is meant for a database that is already there, hence Opening::existing, unlike
        // init and demo, which may create one.
        ServerDatabase db(connection_of(arguments[0]), Opening::existing);
        return list_mandants(db);
    }
};

class BookingsCommand final : public AdminCommand {
public:
    QString name() const override { return QStringLiteral("bookings"); }
    QString summary() const override {
        return QStringLiteral("the Mandant's raw bookings as CSV on standard output");
    }
    std::vector<CommandArgument> arguments() const override {
        return {database_argument(),
                {QStringLiteral("MANDANT_KEY"), QStringLiteral("the Mandant's key")}};
    }

protected:
    int run(const QStringList& arguments, const QCommandLineParser&) override {
        // Opens an existing database in the same way; whether the key is valid is left to
        // list_bookings, since it takes a query to find out.
        ServerDatabase db(connection_of(arguments[0]), Opening::existing);
        return list_bookings(db, arguments[1]);
    }
};

// Takes no arguments and opens no database; it only shows what the profile file says.
class ProfilesCommand final : public AdminCommand {
public:
    QString name() const override { return QStringLiteral("profiles"); }
    QString summary() const override {
        return QStringLiteral("list the database profiles of the profile file");
    }

protected:
    int run(const QStringList&, const QCommandLineParser&) override { return list_profiles(); }
};

} // namespace

int main(int argc, char** argv) {
    // Must exist before the arguments are read from QCoreApplication at the end.
    QCoreApplication application(argc, argv);
    // Set before any command runs, so formatting that depends on the default locale does not vary
    // with the user's environment.
    velukons::set_default_locale(QLocale(QLocale::German, QLocale::Germany));
    velukons::CommandLine command_line(
        QStringLiteral("veluserver-admin"),
        QStringLiteral("Creates, fills and inspects the stand-in server's databases. DB is the "
                       "path of an SQLite database or @NAME for a profile of the profile file."));
    command_line.add(std::make_unique<InitCommand>());
    command_line.add(std::make_unique<DemoCommand>());
    command_line.add(std::make_unique<UserCommand>());
    command_line.add(std::make_unique<MandantsCommand>());
    command_line.add(std::make_unique<BookingsCommand>());
    command_line.add(std::make_unique<ProfilesCommand>());
    // Drops the program's own name, leaving the command and its arguments; the result becomes the
    // exit code.
    return command_line.run(QCoreApplication::arguments().mid(1));
}
