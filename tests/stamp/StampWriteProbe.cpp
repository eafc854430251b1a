// A tiny program that writes one stamp with WriteStamp, as the window's Save does, and says
// what came of it: the result's number on the first line, the message with its reason on the
// second.
// The write-safety tests run it as a real process, under strace's fault injection or signals.
//
//     stamp_write_probe FILE VERSION CHECK

#include "StampFile.h"
#include "StampMessages.h"

#include <iostream>
#include <string>

namespace {

std::string MessageOf(const TStampOutcome& outcome) {
    const TStampOccasion occasion = FailureOccasionOf(outcome).value_or(soWriteDone);
    std::string text = StampMessageFor(occasion).Text;
    if (outcome.Reason) {
        text += " (" + outcome.Reason.message() + ")";
    }
    return text;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: stamp_write_probe FILE VERSION CHECK\n";
        return 2;
    }
    const TVersionStamp stamp{std::stoi(argv[2]), std::stoi(argv[3])};
    const TStampOutcome outcome = WriteStamp(argv[1], stamp);
    std::cout << static_cast<int>(outcome.Result) << '\n' << MessageOf(outcome) << '\n';
    return outcome.Result == saOk ? 0 : 1;
}
