// Every test program starts as the program does: standard streams in binary
// mode and the floating-point unit set for the arithmetic.
#include "records/platform.hpp"

namespace {

const bool started = (records::platform::start(), true);

}  // namespace
