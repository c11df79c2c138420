// The bash completion of a program of commands, from what its commands declare.
#include "platform/command_line.h"

#include <QTextStream>

namespace velukons {
namespace {

// The shell splits the joined list at blanks again, so a word that contains one would be offered
// as two.
QString shell_words(const QStringList& words) {
    return words.join(u' ');
}

// What a shell offers for the option's value (a bash array's contents); empty for an option
// without one.
QString value_completion(const CommandOption& option) {
    switch (option.value) {
    case CommandOption::Value::none:
        break;
    case CommandOption::Value::file:
        return QStringLiteral("$(compgen -f -- \"$cur\")");
    case CommandOption::Value::folder:
        return QStringLiteral("$(compgen -d -- \"$cur\")");
    case CommandOption::Value::number:
    case CommandOption::Value::text:
        // One blank is not empty for the caller, so the option still gets its case, yet in the
        // shell it makes an empty array: nothing is offered for a free value.
        return QStringLiteral(" ");
    case CommandOption::Value::choice:
        return QStringLiteral("$(compgen -W \"%1\" -- \"$cur\")").arg(shell_words(option.choices));
    }
    return {};
}

} // namespace

// Builds the script as one string: a branch for the command name, a case for each command that
// sets options and words, and a common tail that turns these into offers.
QString CommandLine::bash_completion() const {
    // Dashes become underscores for the function's name: "my-tool" gives "_my_tool".
    const QString function = u'_' + QString(program_).replace(u'-', u'_');
    QString script;
    QTextStream out(&script);
    out << "# bash completion for " << program_ << ", made by \"" << program_
        << " --bash-completion\"\n"
        << function << "() {\n"
        << "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
        << "    local options=\"\" words=\"\"\n";
    QStringList top;
    for (const auto& command : commands_) {
        top << command->name();
    }
    top << QStringLiteral("--help");
    if (!version_.isEmpty()) {
        top << QStringLiteral("--version");
    }
    // Word 0 is the program and word 1 the command. While word 1 is being typed, the function
    // returns before the case that needs it complete.
    out << "    if [[ $COMP_CWORD -eq 1 ]]; then\n"
        << "        COMPREPLY=($(compgen -W \"" << shell_words(top) << "\" -- \"$cur\"))\n"
        << "        return\n"
        << "    fi\n"
        << "    case ${COMP_WORDS[1]} in\n";
    for (const auto& command : commands_) {
        out << "    " << command->name() << ")\n";
        QStringList names{QStringLiteral("--help")};
        QString value_cases;
        for (const CommandOption& option : command->options()) {
            names << option.dashed();
            // A value is recognised by the option standing just before the cursor, and its case
            // returns at once, so the tail cannot replace the offer. Options without a value get
            // no case. Both texts go into a single arg() call, so a "%1" inside the reply is not
            // taken for a placeholder.
            if (const QString reply = value_completion(option); !reply.isEmpty()) {
                value_cases += QStringLiteral("        %1) COMPREPLY=(%2); return ;;\n")
                                   .arg(option.dashed(), reply);
            }
        }
        if (!value_cases.isEmpty()) {
            out << "        case $prev in\n" << value_cases << "        esac\n";
        }
        out << "        options=\"" << shell_words(names) << "\"\n";
        const std::vector<CommandArgument> arguments = command->arguments();
        for (std::size_t i = 0; i < arguments.size(); ++i) {
            // The first argument follows program and command, so i = 0 is word 2 and i = 1 is word
            // 3. Arguments that are not literal leave words empty, and the tail then offers file
            // names.
            if (arguments[i].literal) {
                out << "        [[ $COMP_CWORD -eq " << i + 2 << " ]] && words=\""
                    << arguments[i].name << "\"\n";
            }
        }
        out << "        ;;\n";
    }
    // An unknown command gets no offers. In the tail the dash is tested first, so options can be
    // completed even at the position of a literal word.
    out << "    *) return ;;\n"
        << "    esac\n"
        << "    if [[ $cur == -* ]]; then\n"
        << "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
        << "    elif [[ -n $words ]]; then\n"
        << "        COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"))\n"
        << "    else\n"
        << "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
        << "    fi\n"
        << "}\n"
        << "complete -o filenames -F " << function << ' ' << program_ << '\n';
    return script;
}

} // namespace velukons
