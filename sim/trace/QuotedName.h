// A file or folder name as it goes into a one-line message, quoted as the
// shell would take it back: 'name', a quote in it written '\'', a control
// character as $'\n' between the quoted parts. A name holding a newline so
// keeps the message on one line, and any name can be pasted into a shell.
#pragma once

#include <string>
#include <string_view>

namespace sim {

std::string QuotedName(std::string_view name);

}  // namespace sim
