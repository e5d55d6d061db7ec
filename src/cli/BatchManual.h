#pragma once

#include <QString>

// korvel-batch's manual page (man(7) markup) and its bash completion, made
// from the same option table as --help, so the three never differ. The
// build writes both into files that the install puts where man and
// bash-completion look.
namespace BatchManual {

// The page korvel-batch.1 for the given version text.
QString ManualPage(const QString &version);
// A bash script that completes the options, and the profile names for
// --profile and --show-profile from `korvel-batch --list-profiles`.
QString BashCompletion();

} // namespace BatchManual
