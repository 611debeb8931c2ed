// The Exec key of a desktop entry: splitting its value into a program and arguments,
// finding that program as a launcher would, and quoting an argument so that it
// survives the splitting.
//
// The value handed in is the key's string value, already unescaped as the key-file
// format requires (a "\\" in the file is one backslash here). Splitting follows the
// desktop entry standard's quoting (double quotes, inside which a backslash escapes
// '"', '`', '$' and '\\'), accepting as well the shell-like forms that common readers
// of desktop entries accept (single quotes, a backslash outside quotes, a '#' comment
// at the start of a word), so that a program they can find is found here too.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The value split into argv, field codes ("%u", "%%") left in place; none when it is
// malformed (an unterminated quote or a trailing backslash) or holds no word.
std::optional<std::vector<std::string>> parseExec(std::string_view value);

// The program the value starts, as written (its first word); none when the value is
// empty, malformed or its first word is empty.
std::optional<std::string> execProgram(std::string_view value);

// Where a program named in a desktop entry (Exec's first word, TryExec) would be run
// from, as a launcher finds it: a name holding '/' is taken as a path; any other name is
// searched in the folders of path (an empty folder meaning the current one;
// /bin:/usr/bin:. when path is none). Answers the executable regular file found, or none.
std::optional<std::string> findProgram(std::string_view program,
                                       const std::optional<std::string>& path);

// One argument as it must be written in an Exec value: unchanged when it needs no
// quoting, otherwise in double quotes with '"', '`', '$' and '\\' escaped. A '%' is
// left alone (write "%%" for a literal percent sign); the empty argument is "\"\"".
std::string quoteExecArgument(std::string_view argument);

}  // namespace platform
