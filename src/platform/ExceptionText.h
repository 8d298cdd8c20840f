// The text of an exception, as the error channel and the message boxes show it.
#pragma once

#include <QString>

#include <exception>

namespace tarvindo {

// The message of 'e': a database error's own text, any other exception's what() read as UTF-8.
QString MessageOf(const std::exception &e);

// The message of the exception being handled; "ismeretlen hiba" for one that is no
// std::exception. Call only inside a catch block.
QString CurrentExceptionText();

} // namespace tarvindo
