#include "driver/run.hpp"
#include "records/channel.hpp"
#include "records/platform.hpp"

int main() {
    records::platform::start();
    records::use_text_terminals();
    return driver::talvero4a_gr();
}
