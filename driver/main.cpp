#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstring>

#include "driver/run.hpp"
#include "records/channel.hpp"

// The console texts are code page 737 bytes. On a terminal whose locale
// uses UTF-8 they are shown in UTF-8 instead, so that a Greek user can read
// them; anything that is not a terminal receives the code page bytes.
static void choose_console_encoding() {
    if (::isatty(STDOUT_FILENO) == 0) return;
    if (std::setlocale(LC_CTYPE, "") == nullptr) return;
    if (std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0) records::console_out().show_as_utf8(true);
}

int main() {
    choose_console_encoding();
    return driver::talvero4a_gr();
}
