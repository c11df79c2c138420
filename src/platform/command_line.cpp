/*
 * Turns an argument list into the run of one command and answers the process exit code. `run`
 * deals with the switches of the whole program first, then finds the command by name, builds a
 * parser from the options that command declares, checks the positional arguments and hands the
 * parsed line to `execute`. The synopsis and both help texts are built from the same declarations,
 * so a changed option shows up in the parsing and the printed text together. The wrapping helpers
 * lay that text out in lines and two columns.
 */
#include "platform/command_line.h"

#include <algorithm>
#include <cstdio>

namespace velukons {
namespace {

// "--chart FILE", "--replace-mandant yes|no", "--json"
QString option_usage(const CommandOption& option) {
    if (option.value == CommandOption::Value::none) {
        return option.dashed();
    }
    // A choice shows its words, as in "--replace-mandant yes|no"; other kinds of value show their
    // placeholder, as in "--chart FILE".
    const QString value = option.value == CommandOption::Value::choice ? option.choices.join(u'|')
                                                                       : option.value_name;
    return option.dashed() + u' ' + value;
}

void print(const QString& text, FILE* stream) {
    // The 8-bit copy is a temporary that lives until the end of the full expression, so its
    // pointer stays valid for the whole `fputs`.
    std::fputs(text.toLocal8Bit().constData(), stream);
}

constexpr qsizetype line_width = 79;
constexpr qsizetype column_of_meanings = 28;

// The parts in lines that end before line_width, each after `indent` blanks; the first line goes
// on from `first_line_used` characters where that is given.
QString wrapped(const QStringList& parts, qsizetype indent, qsizetype first_line_used = -1) {
    QString lines;
    qsizetype used = first_line_used < 0 ? indent : first_line_used;
    if (first_line_used < 0) {
        lines += QString(indent, u' ');
    }
    bool line_empty = true;
    for (const QString& part : parts) {
        // `used` counts the characters on the current line, the indent among them. With 70 used, a
        // part of 8 still fits (70 + 1 + 8 = 79), one of 9 opens a new line. A part longer than a
        // line is never split: on an empty line it is placed whatever its length.
        if (!line_empty && used + 1 + part.size() > line_width) {
            lines += u'\n' + QString(indent, u' ');
            used = indent;
            line_empty = true;
        }
        if (!line_empty) {
            lines += u' ';
            ++used;
        }
        lines += part;
        used += part.size();
        line_empty = false;
    }
    return lines + u'\n';
}

QString wrapped(const QString& text, qsizetype indent, qsizetype first_line_used = -1) {
    // Runs of blanks collapse into one. An empty text still gives its indent and a line break, so
    // an entry without a description ends its line properly.
    return wrapped(text.split(u' ', Qt::SkipEmptyParts), indent, first_line_used);
}

// Two columns: the words, then what they mean, wrapped under each other.
void add_entry(QString& text, const QString& words, const QString& meaning) {
    text += QStringLiteral("  ") + words;
    // Words of 25 characters leave one blank before the meaning (28 - 2 - 25); from 26 on there
    // would be none, so the meaning starts on the next line.
    if (words.size() + 2 >= column_of_meanings) {
        text += u'\n' + wrapped(meaning, column_of_meanings);
    } else {
        text += QString(column_of_meanings - 2 - words.size(), u' ') +
                wrapped(meaning, column_of_meanings, column_of_meanings);
    }
}

} // namespace

bool CommandOption::is_set(const QCommandLineParser& parser) const {
    return parser.isSet(name);
}

QString CommandOption::value_in(const QCommandLineParser& parser) const {
    // An option that was not given answers an empty string, because `option` sets no default;
    // `is_set` tells that from an empty value.
    return parser.value(name);
}

QString CommandOption::dashed() const {
    return QStringLiteral("--") + name;
}

QCommandLineOption CommandOption::option() const {
    QCommandLineOption parsed(name, description);
    // Qt treats an option without a value name as a plain flag, so an option that takes a value
    // needs `choices` or `value_name` filled in.
    if (value != Value::none) {
        parsed.setValueName(value == Value::choice ? choices.join(u'|') : value_name);
    }
    return parsed;
}

bool Command::arguments_fit(const QStringList& given) const {
    // `arguments` builds a new vector at each call; one local copy keeps the iterators below on
    // the same vector.
    const std::vector<CommandArgument> declared = arguments();
    const auto required = std::count_if(declared.begin(), declared.end(),
                                        [](const CommandArgument& a) { return !a.optional; });
    const auto most = static_cast<qsizetype>(declared.size());
    // With "SET.kno [RUN_A RUN_B]" taken together, 1 or 3 arguments fit and 2 do not; taken
    // singly, 1 to 3 fit.
    const bool counted = optional_arguments_together()
                             ? given.size() == required || given.size() == most
                             : given.size() >= required && given.size() <= most;
    if (!counted) {
        return false;
    }
    for (qsizetype i = 0; i < given.size(); ++i) {
        // The count check above keeps `i` inside `declared`. Arguments are matched by position, so
        // a fixed word must stand exactly where it is declared.
        const CommandArgument& argument = declared[static_cast<std::size_t>(i)];
        if (argument.literal && given[i] != argument.name) {
            return false;
        }
    }
    return true;
}

QStringList Command::synopsis_parts() const {
    QStringList parts{name()};
    QStringList optional;
    for (const CommandArgument& argument : arguments()) {
        if (!argument.optional) {
            parts << argument.name;
        } else if (optional_arguments_together()) {
            optional << argument.name;
        } else {
            parts << u'[' + argument.name + u']';
        }
    }
    // Optional arguments that belong together form one part, so wrapping cannot break their
    // bracket apart. They follow all required ones, wherever they were declared.
    if (!optional.isEmpty()) {
        parts << u'[' + optional.join(u' ') + u']';
    }
    for (const CommandOption& option : options()) {
        parts << u'[' + option_usage(option) + u']';
    }
    return parts;
}

QString Command::synopsis() const {
    return synopsis_parts().join(u' ');
}

CommandLine::CommandLine(QString program, QString description, QString version)
    : program_(std::move(program)), description_(std::move(description)),
      version_(std::move(version)) {}

void CommandLine::add(std::unique_ptr<Command> command) {
    commands_.push_back(std::move(command));
}

Command* CommandLine::find(const QString& name) const {
    const auto found =
        std::find_if(commands_.begin(), commands_.end(),
                     [&name](const auto& command) { return command->name() == name; });
    // The pointer stays owned by `commands_`. If two commands share a name, the one added first is
    // found.
    return found == commands_.end() ? nullptr : found->get();
}

int CommandLine::fail(const QString& message, int exit_code) const {
    print(program_ + QStringLiteral(": ") + message + u'\n', stderr);
    // Handing the code back lets a caller report and leave in one statement.
    return exit_code;
}

QString CommandLine::help() const {
    QString text = QStringLiteral("usage: %1 COMMAND ...\n\n").arg(program_) +
                   wrapped(description_, 0) + u'\n';
    for (const auto& command : commands_) {
        // The synopsis is wrapped with an indent of 6, then 4 blanks are cut from the front: its
        // first line starts at column 2 and its continuation lines at 6, which sets commands
        // apart.
        text += wrapped(command->synopsis_parts(), 6, -1).mid(4) +
                wrapped(command->summary(), column_of_meanings);
    }
    if (!version_.isEmpty()) {
        add_entry(text, QStringLiteral("--version"), QStringLiteral("print the version"));
    }
    text += QStringLiteral("\n%1 COMMAND --help tells a command's arguments and options.\n")
                .arg(program_);
    return text;
}

QString CommandLine::help(const Command& command) const {
    // Cutting the 6 leading blanks puts "usage:" at the margin while continuation lines keep their
    // indent.
    QString text =
        wrapped(QStringList{QStringLiteral("usage:"), program_} + command.synopsis_parts(), 6, -1)
            .mid(6) +
        u'\n' + wrapped(command.summary(), 0);
    if (!command.details().isEmpty()) {
        text += u'\n' + wrapped(command.details(), 0);
    }
    if (!command.arguments().empty()) {
        text += QStringLiteral("\narguments:\n");
        for (const CommandArgument& argument : command.arguments()) {
            add_entry(text, argument.name, argument.description);
        }
    }
    text += QStringLiteral("\noptions:\n");
    for (const CommandOption& option : command.options()) {
        add_entry(text, option_usage(option), option.description);
    }
    add_entry(text, QStringLiteral("--help"), QStringLiteral("print this help"));
    return text;
}

int CommandLine::run(const QStringList& arguments, const Preparation& prepare) {
    if (arguments.isEmpty()) {
        print(help(), stderr);
        return exit_usage;
    }
    const QString& first = arguments.first();
    // The program's own switches count only when they stand alone. "--help run" falls through to
    // the lookup and ends as an unknown option.
    if (arguments.size() == 1 && (first == u"--help" || first == u"-h")) {
        print(help(), stdout);
        return 0;
    }
    if (arguments.size() == 1 && first == u"--version" && !version_.isEmpty()) {
        print(version_ + u'\n', stdout);
        return 0;
    }
    if (arguments.size() == 1 && first == u"--bash-completion") {
        print(bash_completion(), stdout);
        return 0;
    }
    Command* command = find(first);
    if (!command) {
        return fail(
            QStringLiteral("unknown %1: %2 (see --help)")
                .arg(first.startsWith(u'-') ? QStringLiteral("option") : QStringLiteral("command"),
                     first),
            exit_usage);
    }
    const QString see_help = QStringLiteral(" (see %1 %2 --help)").arg(program_, first);
    // `parse`, unlike the parser's `process`, neither prints nor exits, so errors and help take
    // the same way out as everything else here.
    QCommandLineParser parser;
    for (const CommandOption& option : command->options()) {
        parser.addOption(option.option());
    }
    const QCommandLineOption help_option(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOption(help_option);
    // The command's name stands where the parser expects the program's.
    if (!parser.parse(arguments)) {
        return fail(first + QStringLiteral(": ") + parser.errorText() + see_help, exit_usage);
    }
    // Help comes before the check of the positional arguments, so it can be asked for without the
    // required ones. An unknown option on the same line still fails first.
    if (parser.isSet(help_option)) {
        print(help(*command), stdout);
        return 0;
    }
    if (!command->arguments_fit(parser.positionalArguments())) {
        return fail(QStringLiteral("usage: %1 %2").arg(program_, command->synopsis()), exit_usage);
    }
    // Runs only for a command line that passed every check above; help and usage errors never
    // reach it. An exit code of 0 ends the program too; only nullopt lets the command run.
    if (prepare) {
        if (const std::optional<int> ended = prepare()) {
            return *ended;
        }
    }
    return command->execute(parser);
}

} // namespace velukons
