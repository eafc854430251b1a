// How talmoor-stamp ends when an exception reaches no handler: the reports written so far, one
// line on standard error, then abort(), as the C++ runtime's own handler ends it.
//
// The runtime's handler is replaced here rather than set aside with std::set_terminate, which
// would leave it linked in: it names the exception's type through the runtime's demangler, the
// largest piece of the runtime in the tool, whose pages and imported functions every start of a
// pipeline's run would map and bind for a message no user should ever see.

#include "StampRequest.h"
#include "ToolOutput.h"

#include <cstdlib>
#include <exception>
#include <string>

#ifdef __GLIBCXX__

namespace {

std::string UncaughtText() {
    const std::exception_ptr uncaught = std::current_exception();
    if (!uncaught) {
        return "the program ended without an exception to tell";
    }
    try {
        std::rethrow_exception(uncaught);
    } catch (const std::exception& exception) {
        return exception.what();
    } catch (...) {
    }
    return "an exception of unknown kind";
}

} // namespace

// The runtime's default std::terminate handler; defined here, the runtime's own is not linked.
void __gnu_cxx::__verbose_terminate_handler() {
    WriteToErrors(std::string(ProgramName) + ": internal error: " + UncaughtText() + '\n');
    std::abort();
}
#endif
