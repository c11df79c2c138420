#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A program of commands ("velukons-cli run SET.kno --preview"): each command one class that
// declares its arguments and options once; its parsing, the help, the bash completion and the
// checks of the man pages all read them from there.
namespace velukons {

// An option of a command, with what a shell may offer for its value.
struct CommandOption {
    enum class Value { none, file, folder, number, text, choice };
    QString name; // without the dashes
    QString description{};
    Value value = Value::none;
    QString value_name{};  // "FILE", "N"
    QStringList choices{}; // Value::choice

    QString dashed() const; // "--chart"
    QCommandLineOption option() const;
    // Read from the command line the option was parsed with.
    bool is_set(const QCommandLineParser& parser) const;
    QString value_in(const QCommandLineParser& parser) const;
};

// A positional argument; optional ones stand in square brackets in the synopsis.
struct CommandArgument {
    QString name; // "SET.kno", "RUN_A"
    QString description{};
    bool optional = false;
    // A fixed word (a subcommand such as "add"): a shell offers it, and nothing else fits.
    bool literal = false;
};

class Command {
public:
    virtual ~Command() = default;
    virtual QString name() const = 0;
    // One line: what the command does.
    virtual QString summary() const = 0;
    // What its help tells beyond the summary; empty where nothing.
    virtual QString details() const { return {}; }
    virtual std::vector<CommandArgument> arguments() const { return {}; }
    virtual std::vector<CommandOption> options() const { return {}; }
    // Where the optional arguments come only all together ("[RUN_A RUN_B]").
    virtual bool optional_arguments_together() const { return false; }
    // Whether the positional arguments given are as many as the command takes, its fixed words
    // among them; a command whose arguments vary otherwise says so itself.
    virtual bool arguments_fit(const QStringList& given) const;
    // Runs the command on its parsed command line; answers the process exit code.
    virtual int execute(const QCommandLineParser& parser) = 0;

    // "run SET.kno [--replace-mandant yes|no] ...", and the same as its parts, each of which a
    // help keeps on one line.
    QString synopsis() const;
    QStringList synopsis_parts() const;
};

inline constexpr int exit_usage = 2;

class CommandLine {
public:
    // version: what "--version" prints; empty where the program has no such option.
    CommandLine(QString program, QString description, QString version = {});
    void add(std::unique_ptr<Command> command);

    // What runs once the arguments are known good, before the command: an exit code ends the
    // program there.
    using Preparation = std::function<std::optional<int>()>;

    // Parses the arguments (the program's name not among them) and runs the command they name:
    // its exit code, or exit_usage after a line on standard error that names what is wrong.
    // "--help" prints the program's or the command's help, "--bash-completion" the completion
    // script.
    int run(const QStringList& arguments, const Preparation& prepare = {});

    QString help() const;
    QString help(const Command& command) const;
    QString bash_completion() const;

    // One line on standard error, "program: message".
    int fail(const QString& message, int exit_code) const;

private:
    Command* find(const QString& name) const;

    QString program_;
    QString description_;
    QString version_;
    std::vector<std::unique_ptr<Command>> commands_;
};

} // namespace velukons
