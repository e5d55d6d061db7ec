/*
 * Builds korvel-batch's manual page and its bash completion script from BatchArguments' option
 * table, usage, description and exit statuses. The helpers escape text for roff, protect lines
 * that roff would take as requests, and set each option's term in bold with its value name in
 * italic. They also join option names into shell "case" patterns, grouped by how each option's
 * value is completed. ManualPage collects the page's lines in section order and joins them.
 * BashCompletion fills the @...@ placeholders of a fixed script with those patterns and with the
 * full option list.
 */
#include "BatchManual.h"

#include "BatchArguments.h"

#include <QStringList>

namespace {

using Option = BatchArguments::Option;

// Text as roff shows it: a backslash is roff's escape, and "-" in an option
// must stay a minus sign that can be searched for and pasted.
QString roff(QString text)
{
    // Backslashes go first: done after the next step, the backslash each "\-" brings would itself
    // become "\e-". For "a\b-c" this gives "a\eb-c", then "a\eb\-c".
    text.replace(u'\\', QStringLiteral("\\e"));
    text.replace(u'-', QStringLiteral("\\-"));
    return text;
}

// A line of running text: one that begins with a dot or a quote would be a
// request.
QString textLine(const QString &text)
{
    // The test runs on the escaped text; "\&" is a zero-width character, so a line such as
    // ".hidden" is printed as text instead of being read as the request ".hidden".
    const QString escaped = roff(text);
    if (escaped.startsWith(u'.') || escaped.startsWith(u'\''))
        return QStringLiteral("\\&") + escaped;
    return escaped;
}

// Flag options have a null valueName and get only the bold name. For name "--jobs" and value name
// "N" the term is "\fB\-\-jobs\fR \fIN\fR".
QString optionTerm(const Option &option)
{
    QString term =
        QStringLiteral("\\fB") + roff(QLatin1String(option.name)) + QStringLiteral("\\fR");
    if (option.valueName)
        term += QStringLiteral(" \\fI") + roff(QLatin1String(option.valueName)) +
                QStringLiteral("\\fR");
    return term;
}

// The options as one pattern of a shell "case"; one that never matches when
// there are none, since an empty pattern would be a syntax error.
QString casePattern(const QStringList &names)
{
    // Names are joined with "|", so the list "--a" and "--b" gives the pattern "--a|--b".
    return names.isEmpty() ? QStringLiteral("--korvel-no-option") : names.join(u'|');
}

// Only options that take a value are collected: after a flag, the next word is not its value, so a
// flag never picks a value completion, whatever its completion field holds.
QString optionsCompletedWith(Option::Completion completion)
{
    QStringList names;
    for (const Option &option : BatchArguments::Options()) {
        if (option.valueName && option.completion == completion)
            names << QLatin1String(option.name);
    }
    return casePattern(names);
}

} // namespace

namespace BatchManual {

// The usage text is split at its first space, so the synopsis has the program name in bold and the
// rest as text. For "prog [opts] paths" it gives ".B prog" and then "[opts] paths".
QString ManualPage(const QString &version)
{
    QStringList lines;
    lines << QStringLiteral(".TH KORVEL\\-BATCH 1 \"\" \"korvel\\-batch %1\" \"User Commands\"")
                 .arg(roff(version));
    lines << QStringLiteral(".SH NAME")
          << QStringLiteral("korvel\\-batch \\- convert video files with the Korvel WMV Video "
                            "Converter's profiles, without a window");
    lines << QStringLiteral(".SH SYNOPSIS");
    const QString usage = BatchArguments::Usage();
    const qsizetype blank = usage.indexOf(u' ');
    lines << QStringLiteral(".B ") + roff(usage.left(blank)) << textLine(usage.mid(blank + 1));
    lines << QStringLiteral(".SH DESCRIPTION") << textLine(BatchArguments::Description());
    lines << QStringLiteral(".PP")
          << textLine(QStringLiteral(
                 "Without --profile, --output, --overwrite or --rename it takes what the "
                 "converter's preferences hold."));
    lines << QStringLiteral(".SH OPTIONS");
    // Each option becomes a tagged paragraph: ".TP", then the term line, then its help as running
    // text.
    for (const Option &option : BatchArguments::Options())
        lines << QStringLiteral(".TP") << optionTerm(option)
              << textLine(QLatin1String(option.help));
    // "--" has no entry in the option table, so its paragraph is written here, after the table's
    // options.
    lines << QStringLiteral(".TP") << QStringLiteral("\\fB\\-\\-\\fR")
          << textLine(BatchArguments::EndOfOptionsHelp());
    lines << QStringLiteral(".SH EXIT STATUS");
    for (const BatchArguments::ExitStatus &status : BatchArguments::ExitStatuses())
        lines << QStringLiteral(".TP") << QStringLiteral(".B ") + roff(status.status)
              << textLine(status.meaning);
    lines << QStringLiteral(".SH FILES")
          << textLine(QStringLiteral(
                 "A copy that runs from a folder holding its own Preferences.ini or Profiles "
                 "folder (the build's program folder) reads them there. An installed copy reads "
                 "the factory files from PREFIX/share/korvel/ and the user's own from:"))
          << QStringLiteral(".TP") << QStringLiteral(".I $XDG_CONFIG_HOME/korvel/Preferences.ini")
          << textLine(QStringLiteral("the preferences the converter's window saves "
                                     "($XDG_CONFIG_HOME defaults to ~/.config)"))
          << QStringLiteral(".TP") << QStringLiteral(".I $XDG_DATA_HOME/korvel/Profiles/")
          << textLine(QStringLiteral(
                 "the user's profiles; one stands in for a factory profile of the same name "
                 "($XDG_DATA_HOME defaults to ~/.local/share)"));
    lines << QStringLiteral(".SH ENVIRONMENT") << QStringLiteral(".TP")
          << QStringLiteral(".B KORVEL_FFMPEG")
          << textLine(QStringLiteral("the ffmpeg the encoder program runs, instead of the one "
                                     "found on PATH"));
    lines << QStringLiteral(".SH SEE ALSO") << QStringLiteral(".BR ffmpeg (1)");
    // The lines are joined with newlines and one more is added, so the page ends in a newline.
    return lines.join(u'\n') + u'\n';
}

// In the template, the word before the cursor chooses the kind of completion. After "--", files
// are completed. A word starting with "-" completes from every option name, and any other word
// gets bash's default completion. Profile names come from running the same program, COMP_WORDS[0],
// with --list-profiles. Typed backslashes and one leading quote are dropped before matching, and
// each match is quoted again with printf %q.
QString BashCompletion()
{
    QStringList all;
    for (const Option &option : BatchArguments::Options())
        all << QLatin1String(option.name);

    QString script = QStringLiteral(
        R"script(# bash completion for korvel-batch                  -*- shell-script -*-
# Made by the build from korvel-batch's option table.

_korvel_batch()
{
    local cur=${COMP_WORDS[COMP_CWORD]} option=
    ((COMP_CWORD > 0)) && option=${COMP_WORDS[COMP_CWORD - 1]}
    # bash splits "--name=value" at "=": the option is then a word further back.
    if [[ $cur == = ]]; then
        cur=
    elif [[ $option == = ]] && ((COMP_CWORD > 1)); then
        option=${COMP_WORDS[COMP_CWORD - 2]}
    fi

    case $option in
    @PROFILE_OPTIONS@)
        # The names as this korvel-batch lists them, quoted for the shell.
        local IFS=$'\n' name typed=${cur//\\/}
        typed=${typed#[\"\']}
        COMPREPLY=()
        for name in $("${COMP_WORDS[0]}" --list-profiles 2>/dev/null); do
            [[ $name == "$typed"* ]] && COMPREPLY+=("$(printf '%q' "$name")")
        done
        return
        ;;
    @FOLDER_OPTIONS@)
        compopt -o filenames 2>/dev/null
        local IFS=$'\n'
        COMPREPLY=($(compgen -d -- "$cur"))
        return
        ;;
    @FILE_OPTIONS@)
        compopt -o default 2>/dev/null
        COMPREPLY=()
        return
        ;;
    @OTHER_OPTIONS@)
        COMPREPLY=()
        return
        ;;
    esac

    local i
    for ((i = 1; i < COMP_CWORD; i++)); do
        if [[ ${COMP_WORDS[i]} == -- ]]; then
            compopt -o default 2>/dev/null
            COMPREPLY=()
            return
        fi
    done
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '@ALL_OPTIONS@' -- "$cur"))
        return
    fi
    # Videos, folders and list files.
    compopt -o default 2>/dev/null
    COMPREPLY=()
}
complete -F _korvel_batch korvel-batch
)script");
    // Each case label gets a pattern even when no option has that kind of completion, so the
    // script's "case" stays valid.
    script.replace(QStringLiteral("@PROFILE_OPTIONS@"),
                   optionsCompletedWith(Option::Completion::ProfileName));
    script.replace(QStringLiteral("@FOLDER_OPTIONS@"),
                   optionsCompletedWith(Option::Completion::Folder));
    script.replace(QStringLiteral("@FILE_OPTIONS@"),
                   optionsCompletedWith(Option::Completion::File));
    // The values of the other options are the user's to type.
    script.replace(QStringLiteral("@OTHER_OPTIONS@"),
                   optionsCompletedWith(Option::Completion::None));
    // Every option name, flags included, goes into the word list that compgen -W matches "-" words
    // against.
    script.replace(QStringLiteral("@ALL_OPTIONS@"), all.join(u' '));
    return script;
}

} // namespace BatchManual
